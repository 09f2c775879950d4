/*
 * Binds MainThread to the starting thread, then runs the tests.
 */
#include "platform/tasks/main_thread.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Tasks::MainThread::BindToCurrentThread();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
