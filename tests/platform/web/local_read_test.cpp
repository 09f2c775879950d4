/*
 * Checks that a local file can be read through the same request calls as a web address, whether it
 * is named by a plain path or by a file URL. Both location tables are run through Fetch and
 * through GetSync, so the two routes have to agree on bodies and on error texts. The fixture
 * resets the process state before each test and owns the temporary directory in which the tests
 * build their files.
 */
#include "platform/core/process_state.h"
#include "platform/tasks/main_thread.h"
#include "platform/web/web_request.h"
#include "tests/platform/web/fetch.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing::HasSubstr;
using Web::RequestOptions;
using Web::WebRequest;
using WebTest::Fetch;
using WebTest::Text;

struct LocalReadTest : testing::Test {
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
    TestSupport::TempDir dir;
};

TEST_F(LocalReadTest, FileUrlsAndPlainPathsReadLocalFilesAsyncAndSync)
{
    auto content = WebTest::RandomBytes(100'000);
    auto path = dir.Write("sub dir/数据 1.bin", content).string();
    auto escaped = dir.Path().string() + "/sub%20dir/" + Web::EscapeURL("数据 1.bin");
    std::string const locations[] = {
        path,
        "file://" + path,
        "file://" + escaped,
        "FILE://localhost" + escaped,
    };
    for (auto const& location : locations) {
        SCOPED_TRACE(location);
        auto response = Fetch(location);
        EXPECT_TRUE(response.success) << response.error;
        // No HTTP exchange takes place, so the status is 0 even when the read succeeds.
        EXPECT_EQ(response.status, 0);
        // EXPECT_EQ would print both 100,000-byte strings on a mismatch.
        EXPECT_TRUE(Text(response.body) == content);
        auto sync = WebRequest::GetSync(location);
        EXPECT_TRUE(sync.success) << sync.error;
        EXPECT_TRUE(Text(sync.body) == content);
    }
    EXPECT_EQ(Text(Fetch(dir.Write("empty", "").string()).body), "");
}

TEST_F(LocalReadTest, UnreadableLocationsFailWithTheReason)
{
    dir.Write("ten.bin", "0123456789");
    // Opening a pipe for reading waits for a writer; a request must not.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string location;
        std::optional<uint64_t> maxBytes;
        char const* error;
    };
    Case const cases[] = {
        { (dir / "missing.bin").string(), {}, "No such file or directory" },
        { "file://" + (dir / "missing.bin").string(), {}, "No such file or directory" },
        { dir.Path().string(), {}, "not a regular file" },
        { (dir / "pipe").string(), {}, "not a regular file" },
        { (dir / "ten.bin").string(), 9, "size cap of 9 bytes" },
        { "ftp://127.0.0.1/x", {}, "unsupported URL scheme" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.location);
        RequestOptions options;
        options.maxBytes = c.maxBytes;
        auto response = Fetch(c.location, options);
        EXPECT_FALSE(response.success);
        EXPECT_TRUE(response.body.empty());
        EXPECT_THAT(response.error, HasSubstr(c.error));
        EXPECT_THAT(WebRequest::GetSync(c.location, options).error, HasSubstr(c.error));
    }
    // The cap is inclusive: the ten-byte file fails under a cap of 9 in the table above and passes
    // under a cap of 10.
    RequestOptions exact;
    exact.maxBytes = 10;
    EXPECT_TRUE(Fetch((dir / "ten.bin").string(), exact).success);
}

}
