#include "platform/core/process_state.h"
#include "platform/core/result.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/thread_pool.h"
#include "platform/tasks/unobserved_errors.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace {

using Tasks::MainThread;

// Counts where a value that was not moved from dies.
struct Probe {
    static inline std::atomic<int> destroyed { 0 };
    static inline std::atomic<int> destroyedOffMain { 0 };
    bool live = true;

    Probe() = default;
    Probe(Probe&& other) noexcept
        : live(std::exchange(other.live, false))
    {
    }
    ~Probe()
    {
        if (!live)
            return;
        if (!MainThread::IsMainThread())
            ++destroyedOffMain;
        ++destroyed;
    }
};

TEST(ThreadPool, DroppedBackgroundTasksEndOnTheMainThread)
{
    Velmor::ProcessState::ResetAll();
    constexpr int kTasks = 2000;
    std::atomic<int> reports { 0 };
    std::atomic<int> reportsOffMain { 0 };
    Tasks::ScopedUnobservedHandler handler([&](std::exception_ptr) {
        if (!MainThread::IsMainThread())
            ++reportsOffMain;
        ++reports;
    });
    Probe::destroyed = 0;
    Probe::destroyedOffMain = 0;
    for (int i = 0; i < kTasks; ++i) {
        Tasks::Adopt(Tasks::RunInBackground([] { return Probe(); }));
        Tasks::Adopt(Tasks::RunInBackground([]() -> int { throw std::runtime_error("read failed"); }));
        if (i % 64 == 0)
            MainThread::Drain();
    }
    MainThread::RunUntil([&] { return Probe::destroyed == kTasks && reports == kTasks; });
    EXPECT_EQ(Probe::destroyedOffMain, 0);
    EXPECT_EQ(reportsOffMain, 0);
}

TEST(ThreadPool, ALibraryExceptionOfWorkThatReturnsAResultArrivesAsItsError)
{
    Velmor::ProcessState::ResetAll();
    std::filesystem::path missing = "/proc/self/velmor-missing";
    auto size = Tasks::BlockOn(Tasks::RunInBackground([missing]() -> Velmor::Result<uintmax_t> { return std::filesystem::file_size(missing); }));
    ASSERT_FALSE(size);
    EXPECT_NE(size.GetError().message.find("file size"), std::string::npos) << size.GetError().message;
    EXPECT_NE(size.GetError().message.find(missing.string()), std::string::npos) << size.GetError().message;

    // Work without a result type to carry the error fails its task as before.
    auto plain = Tasks::RunInBackground([missing] { return std::filesystem::file_size(missing); });
    EXPECT_THROW(Tasks::BlockOn(std::move(plain)), std::filesystem::filesystem_error);
}

}
