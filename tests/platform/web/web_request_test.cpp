/*
 * Drives asynchronous and synchronous requests against a loopback test server whose faults are set
 * per path, and checks the body, status and error text that come out. Asynchronous requests
 * complete on the main thread, so a test has to run that thread's work through Fetch, BlockOn or
 * RunUntil before it reads a response, whereas GetSync needs none of this. Connection reuse is
 * judged from the server's counters and from the kernel's TCP table. The server's gate holds
 * requests back until enough of them have arrived, which makes the tests of parallel requests
 * independent of timing.
 */
#include "platform/core/process_state.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/main_thread.h"
#include "platform/web/web_request.h"
#include "tests/platform/web/fetch.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using TestSupport::Misbehaviour;
using testing::HasSubstr;
using Web::RequestOptions;
using Web::WebRequest;
using WebTest::Fetch;
using WebTest::Text;

// Several expected error texts below spell out numbers derived from this size, such as 65536,
// 66536 and 65535, so they have to change along with it.
constexpr size_t kFileSize = 64 * 1024;

// Our established TCP connections to a port on this machine, from the kernel's table.
size_t OpenConnectionsTo(uint16_t port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // header
    size_t count = 0;
    while (std::getline(table, line)) {
        char local[64] = {}, remote[64] = {};
        unsigned state = 0;
        // The row number is matched by %*d, which sscanf does not count, so a complete row gives
        // 3. The width of 63 leaves room for the terminating null in each 64-byte buffer.
        if (std::sscanf(line.c_str(), "%*d: %63s %63s %x", local, remote, &state) != 3)
            continue;
        auto colon = std::strchr(remote, ':');
        // State 1 is an established connection, and ports are written in hex, so 1F90 means 8080.
        // Matching the remote port counts a loopback connection once, at the client's end; the row
        // for the server's end has this port in its local column.
        if (state == 1 && colon && std::strtoul(colon + 1, nullptr, 16) == port)
            ++count;
    }
    return count;
}

// Waits up to 10 s for `condition`, checking every millisecond; its last value.
template<typename F>
bool Eventually(F condition)
{
    auto until = Tasks::Clock::now() + 10s;
    while (!condition() && Tasks::Clock::now() < until)
        std::this_thread::sleep_for(1ms);
    // Evaluated once more, so that a condition that comes true during the last sleep still counts.
    // A condition therefore runs at least twice and must bear repetition.
    return condition();
}

bool OpenConnectionsBecome(uint16_t port, size_t count)
{
    // Polled, because a closed connection leaves the kernel's table some time after the call that
    // led to it.
    return Eventually([&] { return OpenConnectionsTo(port) == count; });
}

struct WebRequestTest : testing::Test {
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        content = WebTest::RandomBytes(kFileSize);
        dir.Write("file.bin", content);
        dir.Write("small.txt", "hello");
    }

    // A short stall limit, so that stalling servers end tests quickly. Only for requests that are
    // meant to stall: a loaded machine may well take longer than that to answer.
    static RequestOptions Quick()
    {
        RequestOptions options;
        options.connectTimeout = 2000ms;
        options.stallTimeout = 300ms;
        return options;
    }

    TestSupport::TempDir dir;
    std::string content;
    // Has to be declared after dir: members are built in order and destroyed in reverse, so the
    // directory exists before the server is given its path and outlives the server.
    TestSupport::TestServer server { dir.Path() };
};

TEST_F(WebRequestTest, GetsAFileAndCompletesOnTheMainThread)
{
    auto request = WebRequest::Get(server.Url("/file.bin"));
    EXPECT_FALSE(request->IsDone()); // never completes inside Get
    auto mainThread = std::this_thread::get_id();
    std::thread::id resumedOn;
    // Named, so that the captures outlive the coroutine.
    auto wait = [&]() -> Tasks::Task<> {
        // The request finishes elsewhere, but the code after this await has to run on the thread
        // that is inside BlockOn.
        co_await request->Completion();
        resumedOn = std::this_thread::get_id();
    };
    Tasks::BlockOn(wait());
    EXPECT_EQ(resumedOn, mainThread);
    auto const& response = request->GetResponse();
    EXPECT_TRUE(response.success) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.error.empty());
    EXPECT_TRUE(Text(response.body) == content);
    EXPECT_EQ(request->Progress(), 1.0f);
    // TakeBody leaves the stored response with an empty body, so the comparison through
    // GetResponse has to come before it.
    EXPECT_TRUE(Text(request->TakeBody()) == content);
    EXPECT_TRUE(request->GetResponse().body.empty());
}

TEST_F(WebRequestTest, EachMisbehaviourOfTheServerGivesItsOutcome)
{
    struct Case {
        char const* name;
        Misbehaviour misbehaviour;
        std::optional<uint64_t> maxBytes;
        bool success;
        char const* error; // part of the error text
        long status;
    };
    Misbehaviour fail500;
    // failStatus keeps its default, which the first row of the table expects to be 500.
    fail500.failFirst = 1;
    Misbehaviour fail404;
    fail404.failFirst = 1;
    fail404.failStatus = 404;
    Misbehaviour drop;
    drop.dropAfter = 1000;
    Misbehaviour dropAtOnce;
    // Zero is a real setting here and differs from leaving the field unset: the headers still
    // arrive, hence status 200, and the connection ends before the first body byte.
    dropAtOnce.dropAfter = 0;
    Misbehaviour stallFirst;
    // Without stallAfter the pause comes before the headers, so the client has no status and
    // reports 0. With stallAfter set, as in the next case, the headers get through and the status
    // is 200.
    stallFirst.stall = 10s;
    Misbehaviour stallMidway;
    stallMidway.stall = Misbehaviour::kUntilStop;
    stallMidway.stallAfter = 1000;
    Misbehaviour longerLength;
    // The server announces 66536 bytes and sends 65536, so the client sees the connection end 1000
    // bytes early.
    longerLength.contentLength = kFileSize + 1000;
    Misbehaviour shorterLength;
    // The client stops at the announced 64536 bytes and has no way to notice the missing rest, so
    // this counts as a success.
    shorterLength.contentLength = kFileSize - 1000;
    Misbehaviour flip;
    // HTTP carries no checksum over the body, so changed bytes of the right number also count as a
    // success; the next test looks at the bytes themselves.
    flip.flip = { 0, 4321 };
    Misbehaviour redirect;
    redirect.redirectTo = "/file.bin";
    Misbehaviour redirectToFile;
    redirectToFile.redirectTo = "file:///etc/hostname"; // a server must not make us read local files
    Misbehaviour none;
    Misbehaviour chunked;
    chunked.chunked = true;
    // Announces nothing, sends half, then holds the connection: only the bytes can trip the cap.
    Misbehaviour chunkedThenStall = chunked;
    chunkedThenStall.stall = Misbehaviour::kUntilStop;
    // 32768 bytes are sent before the pause, far more than the cap of 1000, so the size error has
    // to be reported rather than the stall.
    chunkedThenStall.stallAfter = kFileSize / 2;

    Case const cases[] = {
        { "500", fail500, {}, false, "HTTP 500 Internal Server Error", 500 },
        { "404", fail404, {}, false, "HTTP 404 Not Found", 404 },
        { "dropped", drop, {}, false, "connection dropped after 1000 of 65536 bytes", 200 },
        { "dropped before the body", dropAtOnce, {}, false, "connection dropped after 0 of 65536 bytes", 200 },
        { "stall before the headers", stallFirst, {}, false, "stalled: no data for 300 ms", 0 },
        { "stall in the body", stallMidway, {}, false, "stalled: no data for 300 ms", 200 },
        { "Content-Length too long", longerLength, {}, false, "connection dropped after 65536 of 66536 bytes", 200 },
        { "Content-Length too short", shorterLength, {}, true, "", 200 },
        { "flipped bytes", flip, {}, true, "", 200 },
        { "redirect", redirect, {}, true, "", 200 },
        { "redirect to a local file", redirectToFile, {}, false, "unsupported protocol", 302 },
        { "size cap exceeded", none, kFileSize - 1, false, "body exceeds the size cap of 65535 bytes", 200 },
        { "size cap met", none, kFileSize, true, "", 200 },
        { "chunked body", chunked, {}, true, "", 200 },
        { "size cap met by a chunked body", chunked, kFileSize, true, "", 200 },
        { "size cap exceeded by a chunked body before it stalls", chunkedThenStall, 1000, false,
            "body exceeds the size cap of 1000 bytes", 200 },
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own path, so neither the fault settings nor the request count of one
        // case can leak into the next.
        auto path = "/case" + std::to_string(index++) + ".bin";
        // substr(1) drops the leading slash: the URL path /case0.bin becomes the name case0.bin
        // inside the directory.
        dir.Write(path.substr(1), content);
        server.Misbehave(path, c.misbehaviour);
        // Only cases that stall get the 300 ms limit; the others keep the defaults, so a slow
        // machine does not turn them into stalls.
        auto options = c.misbehaviour.stall ? Quick() : RequestOptions {};
        options.maxBytes = c.maxBytes;
        auto response = Fetch(server.Url(path), options);
        EXPECT_EQ(response.success, c.success) << response.error;
        EXPECT_EQ(response.status, c.status);
        EXPECT_THAT(response.error, HasSubstr(c.error));
        if (!c.success) {
            EXPECT_TRUE(response.body.empty());
        }
        // One request per case, failures included, shows that the client does not retry by itself.
        EXPECT_EQ(server.RequestCount(path), 1);
    }
}

TEST_F(WebRequestTest, SuccessfulBodiesOfMisbehavingServersAreWhatWasSent)
{
    Misbehaviour shorter;
    shorter.contentLength = 1000;
    server.Misbehave("/file.bin", shorter);
    // The table above only checks the outcome of a short Content-Length; here the body must be
    // exactly the announced 1000 bytes.
    EXPECT_TRUE(Text(Fetch(server.Url("/file.bin")).body) == content.substr(0, 1000));

    Misbehaviour flip;
    flip.flip = { 0, 4321 };
    // Setting a fault on a path replaces the one before it: this answer is compared at full
    // length, although the previous setting cut it to 1000 bytes.
    server.Misbehave("/file.bin", flip);
    auto flipped = content;
    // Each listed offset carries the complement of the original byte. The operator ~ yields an
    // int, hence the cast back to char.
    flipped[0] = static_cast<char>(~flipped[0]);
    flipped[4321] = static_cast<char>(~flipped[4321]);
    EXPECT_TRUE(Text(Fetch(server.Url("/file.bin")).body) == flipped);

    Misbehaviour chunked;
    chunked.chunked = true;
    server.Misbehave("/file.bin", chunked);
    // The request object is kept, instead of using Fetch, so that Progress can be read. A chunked
    // body announces no length, yet a finished request still has to report 1.
    auto request = WebRequest::Get(server.Url("/file.bin"));
    Tasks::BlockOn(request->Completion());
    EXPECT_TRUE(Text(request->GetResponse().body) == content);
    EXPECT_EQ(request->Progress(), 1.0f);
}

TEST_F(WebRequestTest, FailingFirstRequestsThenServingCountsEveryRequest)
{
    Misbehaviour fail;
    // The first two requests for this path fail and the third is served, and all three are
    // counted.
    fail.failFirst = 2;
    server.Misbehave("/small.txt", fail);
    EXPECT_EQ(Fetch(server.Url("/small.txt")).status, 500);
    EXPECT_EQ(Fetch(server.Url("/small.txt")).status, 500);
    auto third = Fetch(server.Url("/small.txt"));
    EXPECT_TRUE(third.success) << third.error;
    EXPECT_EQ(Text(third.body), "hello");
    EXPECT_EQ(server.RequestCount("/small.txt"), 3);
    // Counts are kept per path, so a file nobody asked for stays at 0.
    EXPECT_EQ(server.RequestCount("/file.bin"), 0);

    auto missing = Fetch(server.Url("/missing.txt"));
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.status, 404);
    EXPECT_THAT(missing.error, HasSubstr("404"));
}

TEST_F(WebRequestTest, RefusedPortFailsWithTheReason)
{
    sockaddr_in address {};
    int fd = TestSupport::BindLoopbackSocket(address);
    ASSERT_GE(fd, 0);
    ::close(fd); // bound once, nobody listens: connections are refused
    // sin_port is in network byte order, so it is converted before it is printed into the URL.
    auto url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

    auto response = Fetch(url, Quick());
    EXPECT_FALSE(response.success);
    // No server answered, so there is no HTTP status to report.
    EXPECT_EQ(response.status, 0);
    EXPECT_THAT(response.error, HasSubstr("connection refused"));

    auto sync = WebRequest::GetSync(url, Quick());
    EXPECT_THAT(sync.error, HasSubstr("connection refused"));
}

TEST_F(WebRequestTest, ConnectTimeoutEndsAConnectionThatIsNeverAccepted)
{
    // A listener with a full backlog that never accepts: new connections hang in the handshake.
    sockaddr_in address {};
    int listener = TestSupport::BindLoopbackSocket(address);
    ASSERT_GE(listener, 0);
    // Linux still queues a connection with a backlog of 0, which is why several fillers are needed
    // to leave no room for the request under test.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the test
        // itself.
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }

    auto options = Quick();
    // Quick also sets the stall limit to 300 ms, so the error text, not the duration, tells which
    // of the two limits ended the request.
    options.connectTimeout = 300ms;
    auto response = Fetch("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x", options);
    EXPECT_FALSE(response.success);
    EXPECT_THAT(response.error, HasSubstr("connect timeout after 300 ms"));
    // The fillers stay open until the request has failed; closing them earlier could make room for
    // it in the queue.
    for (int filler : fillers)
        ::close(filler);
    ::close(listener);
}

TEST_F(WebRequestTest, GetSyncBlocksOnlyItsCallerAndNeedsNoMainThreadDrain)
{
    // The synchronous request is held by the server until a second request arrives, which the main
    // thread sends while the other thread is blocked.
    server.SetGate(2);
    // Written by the caller thread and read here only after join, so it needs no lock.
    Web::Response sync;
    std::thread caller([&] { sync = WebRequest::GetSync(server.Url("/file.bin")); });

    // The second arrival opens the gate for both requests. If GetSync held up the main thread as
    // well, this request would not be sent and neither would finish.
    auto async = Fetch(server.Url("/small.txt"));
    EXPECT_TRUE(async.success) << async.error;

    caller.join(); // the main thread does not drain while the caller finishes
    EXPECT_TRUE(sync.success) << sync.error;
    EXPECT_TRUE(Text(sync.body) == content);
    EXPECT_EQ(server.MaxConcurrent(), 2u);

    // On the main thread itself it simply blocks.
    auto onMain = WebRequest::GetSync(server.Url("/small.txt"));
    EXPECT_EQ(Text(onMain.body), "hello");
}

TEST_F(WebRequestTest, ManyRequestsRunInParallelOverReusedConnections)
{
    constexpr int kCount = 40;
    // The index is also the seed, so the check below can generate the expected bytes again instead
    // of storing them.
    for (int i = 0; i < kCount; ++i)
        dir.Write("many/" + std::to_string(i) + ".bin", WebTest::RandomBytes(4096, i));
    // The first 16 requests are held until all 16 are in the server at once.
    server.SetGate(16);
    // The vector keeps the requests alive, since a running request is aborted once its last
    // reference goes.
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < kCount; ++i)
        requests.push_back(WebRequest::Get(server.Url("/many/" + std::to_string(i) + ".bin")));
    // Runs the main thread's work until all 40 are done; a plain sleep would leave their
    // completions undelivered.
    Tasks::MainThread::RunUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](auto const& r) { return r->IsDone(); });
    });
    for (int i = 0; i < kCount; ++i) {
        auto const& response = requests[i]->GetResponse();
        EXPECT_TRUE(response.success) << response.error;
        EXPECT_TRUE(Text(response.body) == WebTest::RandomBytes(4096, i));
    }
    EXPECT_GE(server.MaxConcurrent(), 16u);
    // The server counts connections ever opened, not those open now, so an unchanged number after
    // the ten sequential requests means that none of them connected anew.
    auto connections = server.ConnectionCount();
    EXPECT_LE(connections, size_t(kCount));

    // Sequential requests after that reuse the open connections.
    server.SetGate(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Fetch(server.Url("/small.txt")).success);
    EXPECT_EQ(server.ConnectionCount(), connections);
}

TEST_F(WebRequestTest, ClosingIdleConnectionsLeavesRunningRequestsAndLaterOnesConnectAfresh)
{
    ASSERT_TRUE(Fetch(server.Url("/small.txt")).success);
    ASSERT_TRUE(OpenConnectionsBecome(server.Port(), 1));

    // A slow request on that connection keeps it while the pool is renewed under it.
    Misbehaviour slow;
    // The pause is longer than Quick's 300 ms limit, so this request runs with the default options
    // and is expected to succeed.
    slow.stall = 500ms;
    slow.stallAfter = kFileSize / 2;
    server.Misbehave("/file.bin", slow);
    auto running = WebRequest::Get(server.Url("/file.bin"));
    // Half the body has arrived by then, which proves that the transfer occupies the first
    // connection before the pool is renewed.
    Eventually([&] { return running->Progress() >= 0.5f; });
    WebRequest::CloseIdleConnections();
    // The old connection is busy and no longer in the pool, so this request has to open the second
    // one.
    EXPECT_TRUE(Fetch(server.Url("/small.txt")).success);
    EXPECT_EQ(server.ConnectionCount(), 2u);

    Tasks::BlockOn(running->Completion());
    ASSERT_TRUE(running->GetResponse().success) << running->GetResponse().error;
    EXPECT_TRUE(Text(running->GetResponse().body) == content);
    // The old connection closes once its request is done; the new one stays for reuse.
    EXPECT_TRUE(OpenConnectionsBecome(server.Port(), 1));
    // Served over the connection opened during the slow request, so the total stays at 2.
    EXPECT_TRUE(Fetch(server.Url("/small.txt")).success);
    EXPECT_EQ(server.ConnectionCount(), 2u);

    // Idle connections close at once.
    WebRequest::CloseIdleConnections();
    EXPECT_TRUE(OpenConnectionsBecome(server.Port(), 0));
    EXPECT_TRUE(Fetch(server.Url("/small.txt")).success);
    EXPECT_EQ(server.ConnectionCount(), 3u);
}

TEST_F(WebRequestTest, ProgressMovesWhileRunningAndReleaseAbortsTheTransfer)
{
    Misbehaviour half;
    half.stall = Misbehaviour::kUntilStop;
    half.stallAfter = kFileSize / 2;
    server.Misbehave("/file.bin", half);
    auto options = Quick();
    options.stallTimeout = 0ms; // no stall limit: only the release ends it
    auto request = WebRequest::Get(server.Url("/file.bin"), options);
    Eventually([&] { return request->Progress() >= 0.5f; });
    // The server sends 32768 of the announced 65536 bytes and then holds, so progress stands still
    // at exactly one half.
    EXPECT_FLOAT_EQ(request->Progress(), 0.5f);
    EXPECT_FALSE(request->IsDone());

    int resumed = 0;
    auto wait = [&]() -> Tasks::Task<> {
        co_await request->Completion();
        ++resumed;
    };
    // Both coroutines have to be suspended in Completion before Release is called, because the
    // count is checked right after it. The variables keep the suspended coroutines alive until
    // then.
    auto first = wait();
    auto second = wait();
    request->Release();
    EXPECT_EQ(resumed, 2); // every waiter runs inside Release
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->GetResponse().success);
    EXPECT_THAT(request->GetResponse().error, HasSubstr("released"));

    // Nothing arrives later for a released request, and the loop still serves others.
    EXPECT_TRUE(Fetch(server.Url("/small.txt")).success);
    EXPECT_THAT(request->GetResponse().error, HasSubstr("released"));
}

TEST_F(WebRequestTest, DroppingARunningRequestAbortsItAndServerStopsWithStalledConnections)
{
    Misbehaviour forever;
    forever.stall = Misbehaviour::kUntilStop;
    server.Misbehave("/file.bin", forever);
    RequestOptions patient;
    // Without a stall limit the requests cannot end by themselves; only dropping the request or
    // stopping the server can end them.
    patient.stallTimeout = 0ms;
    // Waits for at least the expected number but then demands equality, so one request too many
    // fails at once instead of after ten seconds.
    auto reached = [&](int count) {
        Eventually([&] { return server.RequestCount("/file.bin") >= count; });
        return server.RequestCount("/file.bin") == count;
    };
    {
        // The end of this block destroys the only reference. The wait makes sure the server
        // already holds the request by then, so a running transfer is dropped and not one that has
        // yet to start.
        auto dropped = WebRequest::Get(server.Url("/file.bin"), patient);
        ASSERT_TRUE(reached(1));
    }
    Web::Response sync;
    // GetSync has to run on another thread, because it returns only after the main thread has
    // stopped the server.
    std::thread caller([&] { sync = WebRequest::GetSync(server.Url("/file.bin"), patient); });
    EXPECT_TRUE(reached(2));
    server.Stop(); // returns although two handlers are holding their connections
    caller.join(); // and the synchronous caller gets its (failed) answer
    EXPECT_FALSE(sync.success);
    EXPECT_THAT(sync.error, HasSubstr("connection dropped"));
    // Lets anything still queued for the main thread run now that the dropped request is gone.
    Tasks::MainThread::Drain();
}

}
