/*
 * Checks the text, filtering and exception traces of the logging layer. Log adds coloured prefixes
 * to host messages, while Logger wraps an engine log handler and forwards what its filter allows.
 * A LogCapture collects what comes out at the end of that path, so the assertions see texts after
 * prefixing, tagging and trace merging. The handler and the global locale are process-wide state,
 * which the fixture resets around each test.
 */
#include "host/log/log.h"
#include "host/log/logger.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"

#include <gtest/gtest.h>

#include <locale>

using namespace Velmor::Core;
using Engine::LogType;

namespace {

// Resets the process state on both sides of a test, so a replaced log handler does not reach the
// next one.
class LoggerTest : public testing::Test {
protected:
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
    void TearDown() override
    {
        // MessageTexts replaces the global locale, and it must be put back even when an assertion
        // ends that test early.
        std::locale::global(std::locale::classic());
        Velmor::ProcessState::ResetAll();
    }
};

// A device language that writes numbers with a decimal comma and groups thousands.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: with the separators above, 1234.5 prints as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};

// Builds an exception with the fixed message "m". A "StackTrace" entry in data stands for the
// interpreted trace, as opposed to the native one in trace.
Engine::ExceptionInfo Exception(std::string type, std::string trace, std::map<std::string, std::string> data = {})
{
    Engine::ExceptionInfo info;
    info.typeName = std::move(type);
    info.message = "m";
    info.stackTrace = std::move(trace);
    info.data = std::move(data);
    return info;
}

}

TEST_F(LoggerTest, LogPrefixes)
{
    Engine::LogCapture capture;
    Log::Print("");
    Log::Print("hello");
    Log::PrintWarning("careful");
    Log::PrintError("broken");
    ASSERT_EQ(capture.Entries().size(), 4u);
    EXPECT_EQ(capture.Entries()[0].text, "[Velmor] ");
    EXPECT_EQ(capture.Entries()[0].type, LogType::Log);
    EXPECT_EQ(capture.Entries()[1].text, "[Velmor] hello");
    EXPECT_EQ(capture.Entries()[2].text, "<color=#ffa673>[Velmor Warnning]</color> careful");
    EXPECT_EQ(capture.Entries()[2].type, LogType::Warning);
    EXPECT_EQ(capture.Entries()[3].text, "<color=#db4259>[Velmor Error]</color> broken");
    EXPECT_EQ(capture.Entries()[3].type, LogType::Error);
}

TEST_F(LoggerTest, FiltersByLevel)
{
    Engine::LogCapture capture;
    auto& engine = Engine::Debug::logger();
    // The logger takes the current handler as its target before it replaces it, so messages still
    // reach the capture, now by way of the filter.
    auto logger = std::make_shared<Logger>(engine.logHandler);
    engine.logHandler = logger;
    // The initial filter lets everything through.
    for (auto type : { LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception })
        EXPECT_TRUE(logger->IsLogTypeAllowed(type));

    // A Warning filter passes warnings, errors and exceptions and drops plain logs, both through
    // Engine::Debug and in direct calls on the logger.
    logger->filterLogType = LogType::Warning;
    Engine::Debug::Log("dropped");
    Engine::Debug::LogWarning("warning kept");
    Engine::Debug::LogError("error kept");
    logger->Log(LogType::Log, "tag", MessageText("dropped too"));
    logger->LogWarning("tag", MessageText("tagged warning"));
    logger->LogException(Exception("System.Exception", "  at X"));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string> { "warning kept", "error kept", "tag: tagged warning", "System.Exception: m\n  at X" }));

    capture.Clear();
    // The strictest setting: the error is dropped and only the exception arrives, hence one entry.
    logger->filterLogType = LogType::Exception;
    logger->LogError("tag", MessageText("not even errors"));
    logger->LogException(Exception("System.Exception", ""));
    EXPECT_EQ(capture.Entries().size(), 1u);

    capture.Clear();
    // The switch overrides the filter, so even an exception, which the Exception filter lets
    // through, is dropped.
    logger->logEnabled = false;
    logger->LogException(Exception("System.Exception", ""));
    Engine::Debug::LogError("off");
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(LoggerTest, MessageTexts)
{
    Engine::LogCapture capture;
    auto logger = std::make_shared<Logger>(Engine::Debug::logger().logHandler);
    // The locale takes ownership of the facet, so the new needs no matching delete.
    std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));

    logger->Log(MessageText(1234.5));
    logger->Log(MessageText(0.1f));
    logger->Log(MessageText(-3));
    logger->Log(MessageText(true));
    logger->Log(MessageText::None());
    logger->Log("tag", MessageText(2.5));
    Log::Print(1234.5);
    // MessageText keeps the decimal point whatever the global locale is, while Log::Print follows
    // it: 1234.5 gives "1234.5" through the first and "1.234,5" through the second.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string> { "1234.5", "0.1", "-3", "True", "Null", "tag: 2.5", "[Velmor] 1.234,5" }));
}

TEST_F(LoggerTest, MergesInterpretedTracesInnermostFirst)
{
    Engine::LogCapture capture;
    Logger logger(Engine::Debug::logger().logHandler);

    auto innermost = Exception("System.InvalidOperationException", "native 2", { { "StackTrace", "  at Hot.C ()" } });
    auto middle = Exception("System.Exception", "native 1", { { "StackTrace", "  at Hot.B ()" } });
    // make_shared copies the exception, so the chain is built from the inside out: middle needs
    // its inner exception before outer copies it.
    middle.innerException = std::make_shared<Engine::ExceptionInfo>(innermost);
    auto outer = Exception("System.Exception", "  at Native.Call ()", { { "StackTrace", "  at Hot.A ()" } });
    outer.innerException = std::make_shared<Engine::ExceptionInfo>(middle);

    EXPECT_EQ(Logger::GetAllExceptionStackTrace(outer), "  at Hot.C ()\n\n  at Hot.B ()\n\n  at Hot.A ()");
    logger.LogException(outer);
    ASSERT_EQ(capture.Entries().size(), 1u);
    // The merged interpreted traces come first, then the outer exception's own native trace. The
    // inner ones, "native 1" and "native 2", do not appear.
    EXPECT_EQ(capture.Entries()[0].exception->stackTrace,
        "==========Ostrel StackTrace==========\n  at Hot.C ()\n\n  at Hot.B ()\n\n  at Hot.A ()"
        "\n\n==========Normal StackTrace=========\n  at Native.Call ()");

    // The walk stops at the first exception without an interpreted trace.
    auto plain = Exception("System.Exception", "native");
    // The innermost exception does have an interpreted trace, but plain stands before it without
    // one, so top yields only its own.
    plain.innerException = std::make_shared<Engine::ExceptionInfo>(innermost);
    auto top = Exception("System.Exception", "", { { "StackTrace", "  at Hot.Top ()" } });
    top.innerException = std::make_shared<Engine::ExceptionInfo>(plain);
    EXPECT_EQ(Logger::GetAllExceptionStackTrace(top), "  at Hot.Top ()");

    // Without an entry the exception passes through unchanged.
    capture.Clear();
    logger.LogException(plain);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].exception->stackTrace, "native");
}
