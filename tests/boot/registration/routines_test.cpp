#include "tests/boot/registration/redirect_support.h"

using RedirectTest::RedirectFixture;

TEST_F(RedirectFixture, InterpretedRoutineWaitsFramesSecondsNestedAndEndOfFrame)
{
    Interp::Instance walker = Walker("W");
    Call(walker, "Run");
    EXPECT_EQ(Trace(), "start;");
    Frames(1, 0.1f);
    EXPECT_EQ(Trace(), "frame;");
    Frames(3, 0.25f);
    EXPECT_EQ(Trace(), "");
    Frames(1, 0.25f);
    EXPECT_EQ(Trace(), "waited;nested;");
    Frames(3, 0.1f);
    EXPECT_EQ(Trace(), "nested done;after nested;end of frame;");
}

TEST_F(RedirectFixture, StoppedOrDestroyedRoutinesRunNoMore)
{
    Engine::SceneObject* object = nullptr;
    Interp::Instance stopped = Walker("S");
    Interp::Value routine = Call(stopped, "Run");
    Call(stopped, "Stop", { routine });
    Interp::Instance all = Walker("T");
    Call(all, "Run");
    Call(all, "StopEverything");
    Interp::Instance destroyed = Walker("D", nullptr, &object);
    Call(destroyed, "Run");
    EXPECT_EQ(Trace(), "start;start;start;");
    Frames(1, 0.1f);
    EXPECT_EQ(Trace(), "frame;");
    // Destroyed while it waits for seconds.
    Engine::Object::DestroyImmediate(object);
    Frames(10, 0.25f);
    EXPECT_EQ(Trace(), "");
}
