#include "tests/boot/registration/redirect_support.h"

#include "platform/interp/assembly.h"
#include "platform/interp/redirection.h"

#include <algorithm>

using RedirectTest::RedirectFixture;

namespace {

Interp::Value Id(Engine::SceneObject* object)
{
    return Interp::Value(object->GetId());
}

}

TEST_F(RedirectFixture, MessagesReachInterpretedComponentsSelfUpwardAndBroadcast)
{
    Engine::SceneObject* parent = nullptr;
    Engine::SceneObject* child = nullptr;
    Engine::SceneObject* hidden = nullptr;
    Interp::Instance top = Walker("P", nullptr, &parent);
    Walker("C", parent->transform(), &child);
    Walker("G", child->transform(), &hidden);
    hidden->SetActive(false);

    struct Case {
        Engine::SceneObject* target;
        char const* how;
        char const* trace;
    };
    Case const cases[] = {
        // With a value: the one-parameter method first, then the parameterless one.
        { child, "self", "C.Ping(5);C.Ping;" },
        // A root receives an upward message once.
        { parent, "up", "P.Ping;" },
        { child, "up", "C.Ping;P.Ping;" },
        // The receiver twice, each active descendant once; an inactive one nothing.
        { parent, "broadcast", "P.Ping;P.Ping;C.Ping;" },
    };
    for (auto const& c : cases) {
        Engine::LogCapture log;
        Call(top, "SendTo", { Id(c.target), Interp::Value(c.how) });
        EXPECT_EQ(Trace(), c.trace) << c.how;
        auto warnings = log.Lines(Engine::LogType::Warning);
        ASSERT_FALSE(warnings.empty());
        EXPECT_NE(warnings[0].find("方法被重定向了，会尝试调用热更+本地脚本的'Ping'方法，如果本地没对应，会报错，可忽略"), std::string::npos) << warnings[0];
    }
}

namespace {

// A native script that handles the message "Ping".
class PingReceiver final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Test.PingReceiver"; }
    void OnNotification(std::string_view message, Engine::NotificationArgs const&) override { pings += message == "Ping"; }
    bool ReceivesNotification(std::string_view message) const override { return message == "Ping"; }
    int pings = 0;
};

}

TEST_F(RedirectFixture, RequiredReceiverMissingAmongNativeScriptsIsAnError)
{
    Engine::SceneObject* parent = nullptr;
    Engine::SceneObject* child = nullptr;
    Interp::Instance top = Walker("P", nullptr, &parent);
    Walker("C", parent->transform(), &child);
    auto* plain = Engine::SceneObject::Create("Plain");
    auto* native = Engine::SceneObject::Create("Native");
    auto* receiver = native->AddComponent<PingReceiver>();

    struct Case {
        Engine::SceneObject* target;
        char const* how;
        bool required;
        char const* error; // empty: none
    };
    Case const cases[] = {
        // The interpreted components still receive it; the engine's own delivery finds no native one.
        { child, "self", true, "SendMessage Ping has no receiver!" },
        { child, "up", true, "SendMessageUpwards Ping has no receiver!" },
        { parent, "broadcast", true, "BroadcastMessage Ping has no receiver!" },
        { plain, "self", true, "SendMessage Ping has no receiver!" },
        { child, "self", false, "" },
        { plain, "broadcast", false, "" },
        { native, "self", true, "" },
        { native, "up", true, "" },
    };
    for (auto const& c : cases) {
        Engine::LogCapture log;
        Call(top, "SendWith", { Id(c.target), Interp::Value(c.how), Interp::Value(c.required) });
        auto errors = log.Lines(Engine::LogType::Error);
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u) << c.how << " " << c.target->name;
            EXPECT_EQ(errors[0], c.error);
        } else {
            EXPECT_TRUE(errors.empty()) << c.how << " " << c.target->name << ": " << errors[0];
        }
    }
    EXPECT_EQ(Trace(), "C.Ping;C.Ping(1);C.Ping;P.Ping(1);P.Ping;P.Ping;P.Ping;C.Ping;C.Ping;");
    EXPECT_EQ(receiver->pings, 2);
}

TEST_F(RedirectFixture, InvokeWaitsForGameTimeAndHoldsWhileTheTimeScaleIsZero)
{
    Interp::Instance walker = Walker("A");
    Call(walker, "Later", { Interp::Value(1.0f) });
    EXPECT_TRUE(Call(walker, "Pending").AsBool().value_or(false));
    Frames(3, 0.25f);
    EXPECT_EQ(Trace(), "");
    Frames(3, 0.25f);
    EXPECT_EQ(Trace(), "A.Tick1;");
    EXPECT_FALSE(Call(walker, "Pending").AsBool().value_or(true));

    Engine::Time::SetTimeScale(0);
    Call(walker, "Later", { Interp::Value(0.5f) });
    Frames(8, 0.25f);
    EXPECT_EQ(Trace(), "");
    // The real time spent paused counts once the scale is back.
    Engine::Time::SetTimeScale(1);
    Frames(2, 0.01f);
    EXPECT_EQ(Trace(), "A.Tick2;");

    // Delay 0: no wait, the call runs at the queue's next pass, after the caller returned.
    Call(walker, "Later", { Interp::Value(0.0f) });
    EXPECT_EQ(Trace(), "");
    Frames(1, 0.01f);
    EXPECT_EQ(Trace(), "A.Tick3;");
}

TEST_F(RedirectFixture, CancelByNameCancelsTheSourceStoredForTheMethod)
{
    Interp::Instance first = Walker("A");
    Interp::Instance second = Walker("B");
    Call(first, "Later", { Interp::Value(0.5f) });
    Call(second, "Later", { Interp::Value(0.5f) });
    // One entry per method: the second call's source; cancelling from the first object cancels it.
    Call(first, "Cancel");
    EXPECT_FALSE(Call(first, "Pending").AsBool().value_or(true));
    EXPECT_FALSE(Call(second, "Pending").AsBool().value_or(true));
    Frames(4, 0.25f);
    EXPECT_EQ(Trace(), "A.Tick1;");

    Call(first, "Later", { Interp::Value(0.5f) });
    Call(first, "Cancel");
    Frames(4, 0.25f);
    EXPECT_EQ(Trace(), "");
}

TEST_F(RedirectFixture, EndingAllInvokesLeavesNoCallWaiting)
{
    Interp::Instance walker = Walker("E");
    Call(walker, "Repeat", { Interp::Value(0.0f), Interp::Value(0.5f) });
    Call(walker, "Later", { Interp::Value(10.0f) });
    Frames(2, 0.25f);
    EXPECT_EQ(Velmor::Core::Redirections::RunningInvokeCount(), 2u);
    Velmor::Core::Redirections::EndAllInvokes();
    EXPECT_EQ(Velmor::Core::Redirections::RunningInvokeCount(), 0u);
    EXPECT_FALSE(Call(walker, "AnyPending").AsBool().value_or(true));
    Trace();
    Frames(4, 0.25f);
    EXPECT_EQ(Trace(), "");
}

TEST_F(RedirectFixture, RepeatingCallsUntilCancelledAndNotAfterTheObjectIsGone)
{
    Engine::SceneObject* object = nullptr;
    Interp::Instance walker = Walker("R", nullptr, &object);
    Call(walker, "Repeat", { Interp::Value(0.0f), Interp::Value(0.5f) });
    // At 0, 0.5, 1 and 1.5 s: the main-thread queue runs each call in the frame it is handed over.
    Frames(6, 0.25f);
    EXPECT_EQ(Trace(), "R.Tick1;R.Tick2;R.Tick3;R.Tick4;");
    EXPECT_TRUE(Call(walker, "AnyPending").AsBool().value_or(false));
    Call(walker, "CancelAll");
    Frames(4, 0.25f);
    EXPECT_EQ(Trace(), "");

    // An interval of 0: at once, then once per frame.
    Call(walker, "Repeat", { Interp::Value(0.0f), Interp::Value(0.0f) });
    Frames(3, 0.25f);
    EXPECT_EQ(Trace(), "R.Tick5;R.Tick6;R.Tick7;R.Tick8;");
    Engine::Object::DestroyImmediate(object);
    Frames(3, 0.25f);
    EXPECT_EQ(Trace(), "");
}

// A binding method's point and the boot's handler meet by key: a key mistyped on either side, or a
// point left without a handler, would leave the engine's own body running for interpreted callers.
TEST_F(RedirectFixture, EveryDeclaredPointHasItsHandlerAndEveryKeyNamesItsBindingMethod)
{
    // A type's class constructor declares its points.
    for (Interp::Assembly assembly : domain->BindingAssemblies()) {
        for (Interp::Type type : assembly.Types()) {
            for (Interp::Field field : type.Fields()) {
                if (field.IsStatic()) {
                    ASSERT_TRUE(domain->GetField(field, Interp::Value())) << type.FullName();
                    break;
                }
            }
        }
    }
    std::vector<std::string> declared = Interp::RedirectionPoints::Keys();
    std::sort(declared.begin(), declared.end());
    EXPECT_EQ(declared, domain->RedirectionKeys());

    for (std::string const& key : declared) {
        Interp::Type type = domain->FindType(key.substr(0, key.find("::")));
        bool named = false;
        for (Interp::Method method : type ? type.Methods() : std::vector<Interp::Method> {})
            named = named || method.Key() == key;
        EXPECT_TRUE(named) << key;
    }
}
