#include "game/tool/coroutine_pool.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace {

using Game::Tool::CoroutinePool;

class CoroutinePoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        pool = Engine::SceneObject::Create("pool")->AddComponent<CoroutinePool>();
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }

    static std::vector<uint8_t> Bytes(std::string const& text) { return { text.begin(), text.end() }; }
    static void Frame() { Engine::Runtime::Step(0.02f); }

    CoroutinePool* pool = nullptr;
    std::vector<std::string> written;
    Game::Tool::WriteTaskData::WriteAction Note(std::string who)
    {
        return [this, who](std::string const& file, std::vector<uint8_t> const& data) { written.push_back(who + ":" + file + "=" + std::string(data.begin(), data.end())); };
    }
};

// Writes of one file come one a frame from the next frame on, in order, through the first action
// given; another file queued in the same frame is written in the next frame too.
TEST_F(CoroutinePoolTest, OneWritePerFilePerFrameInOrder)
{
    EXPECT_EQ(CoroutinePool::Instance(), pool);
    pool->Add("save.json", Bytes("1"), Note("first"));
    pool->Add("save.json", Bytes("2"), Note("second"));
    pool->Add("save.json", Bytes("3"), Note("second"));
    pool->Add("best.json", Bytes("9"), Note("best"));
    EXPECT_EQ(written, std::vector<std::string> {});
    std::vector<std::vector<std::string>> frames;
    for (int i = 0; i < 4; ++i) {
        Frame();
        frames.push_back(written);
        written.clear();
    }
    EXPECT_EQ(frames, (std::vector<std::vector<std::string>> {
                          { "first:save.json=1", "best:best.json=9" },
                          { "first:save.json=2" },
                          { "first:save.json=3" },
                          {},
                      }));
    // The routine stays: a later write goes out the next frame.
    pool->Add("save.json", Bytes("4"), Note("third"));
    Frame();
    EXPECT_EQ(written, std::vector<std::string> { "first:save.json=4" });
}

// The atomic writer: a file is replaced whole; a failed write leaves the previous file whole and is
// reported; names that leave the folder are refused.
TEST_F(CoroutinePoolTest, AtomicWriterReplacesWholeOrNotAtAll)
{
    TestSupport::TempDir dir;
    auto writer = CoroutinePool::AtomicFileWriter(dir.Path());
    Engine::LogCapture log;
    pool->Add("best.json", Bytes(R"({"best": 10})"), writer);
    Frame();
    auto read = [&] {
        std::ifstream in(dir.Path() / "best.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(), R"({"best": 10})");

    // A write cut short by the file size limit fails before its rename.
    pool->Add("best.json", std::vector<uint8_t>(64 * 1024, 'x'), writer);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Frame();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(read(), R"({"best": 10})");
    auto errors = log.Lines(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("写入文件失败: " + (dir.Path() / "best.json").string()), std::string::npos) << errors[0];

    log.Clear();
    for (auto name : { "../outside.json", "/tmp/abs.json", "a/../../b.json" })
        pool->Add(name, Bytes("x"), writer);
    Frame();
    EXPECT_EQ(log.Lines(Engine::LogType::Error).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "outside.json"));
}

}
