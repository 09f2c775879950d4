/*
 * Checks that a result carries either a value or an error, and that the TRY macros hand the first
 * error up to the caller. Small functions chain a digit parser, once as plain calls and once as a
 * coroutine, and one table is run through both.
 */
#include "platform/core/result.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/task.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Velmor::Error;
using Velmor::Result;

Result<int> Parse(std::string const& text)
{
    // Once this has passed, `stoi` gets at least one digit and nothing else, so signs and spaces
    // are refused here.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Error { "not a number: \"" + text + "\"" };
    return std::stoi(text);
}

Result<int> Sum(std::string const& a, std::string const& b)
{
    // On an error TRY returns from Sum at once: for "x" and "40" the second text is never parsed.
    int x = TRY(Parse(a));
    int y = TRY(Parse(b));
    return x + y;
}

Result<void> Check(std::string const& a)
{
    // Only the error matters here; the parsed value is dropped.
    TRY(Parse(a));
    return {};
}

// The strings are taken by value, so the coroutine owns them however late it runs.
Tasks::Task<Result<int>> SumLater(std::string a, std::string b)
{
    int x = CO_TRY(Parse(a));
    int y = CO_TRY(Parse(b));
    co_return x + y;
}

TEST(Result, TryYieldsTheValueOrReturnsTheFirstError)
{
    struct Case {
        char const* a;
        char const* b;
        std::optional<int> sum;
        char const* error;
    };
    Case const cases[] = {
        { "2", "40", 42, "" },
        { "x", "40", std::nullopt, "not a number: \"x\"" },
        { "2", "", std::nullopt, "not a number: \"\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "+" + c.b);
        for (auto result : { Sum(c.a, c.b), Tasks::BlockOn(SumLater(c.a, c.b)) }) {
            ASSERT_EQ(result.IsOk(), c.sum.has_value());
            if (c.sum)
                EXPECT_EQ(result.Value(), *c.sum);
            else
                EXPECT_EQ(result.GetError().message, c.error);
        }
        // Check sees only the first text, so the row whose second text is empty succeeds here.
        EXPECT_EQ(Check(c.a).IsOk(), std::string(c.a) != "x");
    }
}

// Reading the side a result does not hold is a programmer's mistake that would read freed or
// foreign memory: it stops the process with its message in every build, release included.
TEST(ResultDeathTest, ReadingTheSideItDoesNotHoldStopsTheProcess)
{
    // This style starts the test program anew for each death test instead of only forking, which
    // matters when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        char const* name;
        void (*misuse)();
        char const* message;
    };
    Case const cases[] = {
        { "error of a void success", [] { (void)Result<void>().GetError(); }, "GetError\\(\\) of a successful result" },
        { "error of a value", [] { (void)Result<int>(1).GetError(); }, "GetError\\(\\) of a successful result" },
        { "value of an error", [] { (void)Result<int>(Error { "no" }).Value(); }, "Value\\(\\) of a failed result" },
        { "taken error of a void success", [] { (void)Result<void>().TakeError(); }, "TakeError\\(\\) of a successful result" },
    };
    // The expected message is a regular expression, hence the escaped parentheses in the table.
    for (auto const& c : cases)
        EXPECT_DEATH(c.misuse(), c.message) << c.name;
}

}
