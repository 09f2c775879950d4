/*
 * Checks which log calls get through the logger, how their text is built, and a few
 * application-wide values. The logger behind Debug::logger() is shared state: tests change its
 * filter, switch and handler in place, and read the outcome from a LogCapture made before the
 * calls it is to record.
 */
#include "tests/platform/engine/engine_fixture.h"

#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_capture.h"

#include <array>

namespace {

using namespace Engine;

using DebugTest = EngineTest::Fixture;

// Pins the values themselves, so that a type stored or passed as a number keeps its meaning.
TEST_F(DebugTest, LogTypesKeepTheirNumbers)
{
    EXPECT_EQ(int(LogType::Error), 0);
    EXPECT_EQ(int(LogType::Assert), 1);
    EXPECT_EQ(int(LogType::Warning), 2);
    EXPECT_EQ(int(LogType::Log), 3);
    EXPECT_EQ(int(LogType::Exception), 4);
}

TEST_F(DebugTest, FilterLetsLevelsAtMostItsOwnThroughAndExceptionsAlways)
{
    struct Case {
        LogType filter;
        bool enabled;
        std::vector<LogType> through;
    };
    // The filter Warning (2) lets 0 to 2 through and holds back Log (3), yet Exception (4) still
    // passes. The filter Exception is the narrowest, not the widest, and a disabled logger drops
    // exceptions too.
    std::vector<Case> cases = {
        { LogType::Log, true, { LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception } },
        { LogType::Warning, true, { LogType::Error, LogType::Assert, LogType::Warning, LogType::Exception } },
        { LogType::Error, true, { LogType::Error, LogType::Exception } },
        { LogType::Exception, true, { LogType::Exception } },
        { LogType::Log, false, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.filter));
        LogCapture log;
        Debug::logger().filterLogType = c.filter;
        Debug::logger().logEnabled = c.enabled;
        Debug::LogError("e");
        Debug::LogAssertion("a");
        Debug::LogWarning("w");
        Debug::Log("l");
        Debug::LogException(ExceptionInfo { "Boom", "x", "", {}, nullptr });
        std::vector<LogType> through;
        for (auto& entry : log.Entries())
            through.push_back(entry.type);
        EXPECT_EQ(through, c.through);
    }
}

// A handler that prefixes and passes everything on to the one it wraps.
struct Prefixing final : ILogHandler {
    // Has to be set before the wrapper is installed, because both overrides call through it
    // unchecked.
    std::shared_ptr<ILogHandler> inner;
    void LogFormat(LogType type, Object* context, std::string_view format, std::span<std::string const> args) override
    {
        // The prefix goes onto the format while its placeholders are still unfilled; the arguments
        // pass on untouched.
        inner->LogFormat(type, context, "[p] " + std::string(format), args);
    }
    void LogException(ExceptionInfo const& exception, Object* context) override
    {
        // The exception comes in as const, so the stack trace is changed on a copy, which keeps
        // the data and the inner exception.
        auto copy = exception;
        copy.stackTrace = "merged\n" + copy.stackTrace;
        inner->LogException(copy, context);
    }
};

TEST_F(DebugTest, HandlerCanBeWrappedAndFormatsFillPlaceholders)
{
    LogCapture log;
    auto wrapper = std::make_shared<Prefixing>();
    // Read before the wrapper takes its place; the other way round the wrapper would wrap itself
    // and recurse without end.
    wrapper->inner = Debug::logger().logHandler;
    Debug::logger().logHandler = wrapper;
    std::array<std::string, 2> args { "tag", "message" };
    // The doubled braces come out as a literal "{0}", and "{2}", for which there is no argument,
    // stays as written.
    Debug::LogFormat(LogType::Warning, nullptr, "{0}: {1} {{0}} {2}", args);
    // A plain message is not a format, so its "{0}" survives.
    Debug::Log("plain {0}");
    auto inner = std::make_shared<ExceptionInfo>(ExceptionInfo { "Inner", "why", "", {}, nullptr });
    Debug::LogException(ExceptionInfo { "Outer", "what", "at Game.Run()", { { "StackTrace", "hot" } }, inner });
    EXPECT_EQ(log.Lines(), (std::vector<std::string> { "[p] tag: message {0} {2}", "[p] plain {0}", "Outer: what ---> Inner: why\nmerged\nat Game.Run()" }));
    EXPECT_EQ(log.Entries()[2].exception->data.at("StackTrace"), "hot");
    Debug::logger().logHandler = wrapper->inner;
}

TEST_F(DebugTest, ApplicationValues)
{
    EXPECT_FALSE(Application::isEditor());
    EXPECT_TRUE(Application::isPlaying());
    EXPECT_FALSE(Application::cultureName().empty());
    Application::SetCultureName("zh-CN");
    EXPECT_EQ(Application::cultureName(), "zh-CN");
    LogCapture log;
    Application::OpenURL("https://example.invalid/privacy");
    EXPECT_EQ(log.Lines(), std::vector<std::string> { "OpenURL: https://example.invalid/privacy" });
    int quitting = 0;
    auto connection = Application::quitting().Subscribe([&] { ++quitting; });
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    // The request alone is visible at once; the run loop then returns because of it, and by that
    // time the subscriber has been called exactly once.
    EXPECT_EQ(Runtime::RunRealTime({}, 1000), Runtime::StopReason::Quit);
    EXPECT_EQ(quitting, 1);
    Runtime::Reset();
    EXPECT_FALSE(Application::quitRequested());
}

}
