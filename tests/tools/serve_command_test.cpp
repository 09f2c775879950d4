/*
 * Starts the real `velmor serve` process on a port the system picks and talks to it through the
 * web client, raw sockets and `velmor update`. Serving reads the port and base URL from the banner
 * in the output file, so requests can be made only after its constructor returns; its destructor
 * stops the process and expects a clean exit. Raw sockets are used where a test must control how
 * slowly bytes move or see the exact status and headers. The last two tests run the updater
 * against the server and compare the files it leaves.
 */
#include "tests/support/child_process.h"

#include "content/format/verify_helper.h"
#include "content/update/partial_download.h"
#include "platform/web/web_request.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::WaitFor;
namespace {

using TestSupport::ReadFile;

std::string Body(Web::Response const& response)
{
    return { response.body.begin(), response.body.end() };
}

// A running `velmor serve` and the base URL its banner names.
struct Serving {
    Serving(TestSupport::TempDir const& dir, std::vector<std::string> options)
        : output((dir / "serve.txt").string())
        , child(Arguments((dir / "content").string(), std::move(options)), output)
    {
        std::smatch match;
        // Declared outside the lambda because the match holds iterators into this string, which
        // are still read after the wait ends.
        std::string banner;
        bool up = WaitFor([&] {
            banner = ReadFile(output);
            return std::regex_search(banner, match, std::regex("at (http://127\\.0\\.0\\.1:([0-9]+)/DLC/)\n"));
        });
        // A fatal assertion returns from the function, which a constructor does not allow. On
        // failure base stays empty and port stays 0, which tests using the port can check.
        EXPECT_TRUE(up) << banner;
        if (up) {
            base = match[1];
            port = std::stoi(match[2]);
        }
    }
    ~Serving()
    {
        // Each test that uses Serving thereby also checks that a termination signal ends the
        // server with exit code 0.
        child.Signal(SIGTERM);
        EXPECT_EQ(child.ExitCode(), 0) << ReadFile(output);
    }

    static std::vector<std::string> Arguments(std::string directory, std::vector<std::string> options)
    {
        // Port 0 lets the system choose a free port, so tests running side by side do not collide;
        // the banner is the way to learn the number.
        std::vector<std::string> arguments { "serve", std::move(directory), "--port", "0" };
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }

    // Has to come before child, since members are initialized in declaration order and child is
    // given this path.
    std::string output;
    ChildProcess child;
    std::string base;
    int port = 0;
};

// A TCP connection to 127.0.0.1:`port`; its reads give up after 20 s.
int Connect(int port)
{
    // Close-on-exec keeps the socket out of programs started later, which would otherwise hold the
    // connection open after the test closes it.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // Callers must check for -1; the descriptor is already closed by then.
        return -1;
    }
    // Without a limit, a server that never closes a connection would hang the test instead of
    // failing it.
    timeval limit { 20, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// Whether the server ended the connection (end of stream or reset) before the read gave up.
bool ClosedByServer(int fd)
{
    char byte;
    ssize_t got;
    do {
        // Bytes the server still sends, such as an error reply, are read and dropped until the
        // stream ends. An interrupted call is repeated; a timeout leaves the loop with another
        // errno and so counts as not closed.
        got = ::recv(fd, &byte, 1, 0);
    } while (got > 0 || (got < 0 && errno == EINTR));
    return got == 0 || errno == ECONNRESET;
}

TEST(ServeCommand, RefusesPathsThatLeaveItsDirectory)
{
    TestSupport::TempDir dir;
    dir.Write("content/Main/a.ab", "inside");
    // Lies beside the served content folder, so any reply holding "outside" means a path got out.
    dir.Write("secret.txt", "outside");
    std::filesystem::create_symlink("/etc/passwd", dir / "content/Main/passwd");
    std::filesystem::create_directory_symlink("/", dir / "content/rootlink");
    std::filesystem::create_directory_symlink(dir.Path(), dir / "content/up");
    std::filesystem::create_symlink(dir / "secret.txt", dir / "content/Main/secret.ab");
    // A relative link target is resolved from the link's own folder, so this one points to
    // content/Main/a.ab.
    std::filesystem::create_symlink("a.ab", dir / "content/Main/alias.ab");
    Serving serve(dir, {});
    struct Row {
        char const* path;
        int status;
        std::string body;
    };
    // %2E is a dot and %2F a slash, so "Main/..%2F..%2Fsecret.txt" decodes to a path two levels
    // above Main, where secret.txt lies. %00 decodes to a zero byte, at which a C string would end
    // and name the existing a.ab. A folder gives 404 as well, not a listing.
    Row const rows[] = {
        { "Main/a.ab", 200, "inside" },
        { "Main/alias.ab", 200, "inside" }, // a link that stays inside
        { "Main/passwd", 404, "" },
        { "rootlink/etc/passwd", 404, "" },
        { "up/secret.txt", 404, "" },
        { "Main/secret.ab", 404, "" },
        { "%2E%2E/secret.txt", 404, "" },
        { "Main/..%2F..%2Fsecret.txt", 404, "" },
        { "Main", 404, "" },
        { "Main/a.ab%00.txt", 404, "" },
    };
    for (auto const& row : rows) {
        auto response = Web::WebRequest::GetSync(serve.base + row.path);
        EXPECT_EQ(response.status, row.status) << row.path;
        EXPECT_EQ(Body(response), row.body) << row.path;
    }
}

TEST(ServeCommand, SlowAndIdleClientsNeitherStarveOthersNorStay)
{
    TestSupport::TempDir dir;
    dir.Write("content/Main/a.ab", "inside");
    // 16 MiB is far beyond the 60 reads of at most 4096 bytes, 245,760 in total, that the slow
    // phase takes.
    constexpr size_t kBig = size_t(16) << 20;
    dir.Write("content/Main/big.ab", std::string(kBig, 'b'));
    Serving serve(dir, { "--header-timeout", "0.5", "--idle-timeout", "0.5", "--min-rate", "4000000" });
    ASSERT_GT(serve.port, 0);

    // A reader that takes its response a little at a time: each write of the server goes through
    // within the I/O timeout, but the average rate falls below the minimum and the server ends it.
    int reader = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The receive buffer has to be shrunk before connecting for the small window to take effect,
    // so this socket is set up by hand and not through Connect.
    int small = 4096;
    ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(serve.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval limit { 20, 0 };
    ::setsockopt(reader, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string get = "GET /DLC/Main/big.ab HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(::send(reader, get.data(), get.size(), MSG_NOSIGNAL), ssize_t(get.size()));
    // Slowly for three seconds, then as fast as it can: a server that did not cut it off sends the
    // rest, one that did has ended the stream short.
    size_t received = 0;
    for (int i = 0;; ++i) {
        char buffer[65536];
        // At most 4096 bytes every 50 ms is about 80 KB per second, well under the minimum rate
        // set above.
        auto got = ::recv(reader, buffer, i < 60 ? 4096 : sizeof buffer, 0);
        if (got <= 0)
            break;
        received += size_t(got);
        if (i < 60)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(reader);
    EXPECT_GT(received, 0u);
    // The count includes the response head, so a complete reply would come out above kBig.
    EXPECT_LT(received, kBig);

    // Slow clients: a request line, then a header line now and then, never the end of the head.
    std::vector<int> slow, idle;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(Connect(serve.port));
        ASSERT_GE(slow.back(), 0);
        std::string line = "GET /DLC/Main/a.ab HTTP/1.1\r\n";
        ASSERT_EQ(::send(slow.back(), line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    }
    // And one whose request has a body, sent as slowly.
    slow.push_back(Connect(serve.port));
    // The trickle below adds 6 bytes every 100 ms, so a body of 100,000 bytes would need close to
    // half an hour and cannot complete during the test.
    std::string post = "POST /DLC/Main/a.ab HTTP/1.1\r\nContent-Length: 100000\r\n\r\n";
    ASSERT_EQ(::send(slow.back(), post.data(), post.size(), MSG_NOSIGNAL), ssize_t(post.size()));
    for (int i = 0; i < 500; ++i) {
        idle.push_back(Connect(serve.port));
        ASSERT_GE(idle.back(), 0);
    }
    // From here until the join only non-fatal checks may be used: an early return would destroy a
    // running thread object and terminate the program.
    std::atomic<bool> done { false };
    std::thread trickle([&] {
        while (!done) {
            // Results are ignored because the server closes these sockets along the way.
            // MSG_NOSIGNAL stops such a send from raising SIGPIPE, and MSG_DONTWAIT keeps one full
            // socket from holding up the others.
            for (int fd : slow)
                ::send(fd, "X: 1\r\n", 6, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    Web::RequestOptions options;
    // With the 41 slow and 500 idle connections opened first, an ordinary request must still get
    // its answer.
    options.stallTimeout = std::chrono::seconds(10);
    auto response = Web::WebRequest::GetSync(serve.base + "Main/a.ab", options);
    EXPECT_EQ(Body(response), "inside") << response.error;

    // Each is ended by the server once its deadline passes.
    for (int fd : slow)
        EXPECT_TRUE(ClosedByServer(fd));
    for (int fd : idle)
        EXPECT_TRUE(ClosedByServer(fd));
    // Stopped only after the checks, so the slow clients keep sending while they are watched and
    // this shows that more bytes do not put the deadline off. The sockets are closed after the
    // join, or the thread could write to a descriptor number already reused.
    done = true;
    trickle.join();
    for (auto const* fds : { &slow, &idle }) {
        for (int fd : *fds)
            ::close(fd);
    }
}

// One request on a connection of its own, the response read to its end.
struct RawResponse {
    // Stays 0 if the connection failed or the reply had no complete HTTP/1.1 head.
    int status = 0;
    std::string contentRange;
    std::string body;
};
RawResponse RawGet(int port, std::string const& path, std::string const& range)
{
    RawResponse response;
    int fd = Connect(port);
    if (fd < 0)
        return response;
    // Asking the server to close lets the end of the stream mark the end of the body, so no length
    // needs to be parsed.
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nRange: " + range + "\r\n\r\n";
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        text.append(buffer, size_t(got));
    ::close(fd);
    auto headEnd = text.find("\r\n\r\n");
    if (!text.starts_with("HTTP/1.1 ") || headEnd == std::string::npos)
        return response;
    // "HTTP/1.1 " is nine characters long, so the three digits of the status start at index 9.
    response.status = std::stoi(text.substr(9, 3));
    std::smatch match;
    auto head = text.substr(0, headEnd);
    // Every header follows the line end of the line before it, so the leading \r\n anchors the
    // name at the start of a line. Header names are case-insensitive.
    if (std::regex_search(head, match, std::regex("\r\nContent-Range: ([^\r]*)", std::regex::icase)))
        response.contentRange = match[1];
    response.body = text.substr(headEnd + 4);
    return response;
}

TEST(ServeCommand, AnswersRangesWithPartialContentOrNotSatisfiable)
{
    TestSupport::TempDir dir;
    std::string data;
    // The letters repeat every 26 bytes, so a range shifted by a few bytes shows: bytes 10 to 19
    // are "klmnopqrst".
    for (int i = 0; i < 1000; ++i)
        data += char('a' + i % 26);
    dir.Write("content/Main/a.ab", data);
    Serving serving(dir, {});
    // Both ends of a range are inclusive, so 10-19 is ten bytes. A leading minus counts from the
    // end: the last 5 of 1000 start at 995. An end beyond the file is cut to 999, but a start at
    // 1000 has no byte to give and yields 416.
    struct Case {
        char const* range;
        int status;
        char const* contentRange;
        size_t from, length; // of the body in the file
    } const cases[] = {
        { "bytes=100-", 206, "bytes 100-999/1000", 100, 900 },
        { "bytes=10-19", 206, "bytes 10-19/1000", 10, 10 },
        { "bytes=-5", 206, "bytes 995-999/1000", 995, 5 },
        { "bytes=990-5000", 206, "bytes 990-999/1000", 990, 10 },
        { "bytes=-5000", 206, "bytes 0-999/1000", 0, 1000 },
        { "bytes=1000-", 416, "bytes */1000", 0, 0 },
        { "bytes=-0", 416, "bytes */1000", 0, 0 },
        { "bytes=0-0,10-20", 200, "", 0, 1000 }, // several ranges: the whole file
    };
    for (auto const& c : cases) {
        auto response = RawGet(serving.port, "/DLC/Main/a.ab", c.range);
        EXPECT_EQ(response.status, c.status) << c.range;
        EXPECT_EQ(response.contentRange, c.contentRange) << c.range;
        EXPECT_EQ(response.body, data.substr(c.from, c.length)) << c.range;
    }
}

TEST(ServeCommand, AnInterruptedDownloadResumesAgainstIt)
{
    TestSupport::TempDir dir;
    std::string data(3u << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char((i * 2654435761u) >> 13);
    dir.Write("content/Main/big.ab", data);
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        dir.Write(std::string("content/Main/") + name, "<x|big.ab>");
    auto crc = Tolva::VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>(data.data()), data.size() });
    // After the title line, each entry is name, size and CRC; the updater checks the download
    // against these.
    dir.Write("content/Main/VersionLogs.txt", "t|1|false\nbig.ab|" + std::to_string(data.size()) + "|" + std::to_string(crc) + "\n");

    // The first third arrived before the process was killed.
    {
        auto partial = Tolva::PartialDownload::Open(dir / "data/Main/big.ab", { int64_t(data.size()), crc, std::nullopt });
        ASSERT_TRUE(partial) << partial.GetError().message;
        // Begin and Write return an error text, so an empty string means success.
        ASSERT_EQ(partial.Value()->Begin(200, 0, ""), "");
        // A third of 3 MiB is 1,048,576 bytes, leaving two thirds to fetch.
        ASSERT_EQ(partial.Value()->Write({ reinterpret_cast<uint8_t const*>(data.data()), data.size() / 3 }), "");
        // Closed before the updater starts, as that process works on the same partial download.
        partial.Value()->Close();
    }
    Serving serving(dir, {});
    ChildProcess update({ "update", "--server", serving.base, "--data", (dir / "data").string(), "--package", "Main" }, (dir / "update.txt").string());
    auto output = [&] { return ReadFile(dir / "update.txt"); };
    EXPECT_EQ(update.ExitCode(), 0) << output();
    // The text is Chinese for "retry": resuming has to work at the first attempt, without falling
    // back to another one.
    EXPECT_EQ(output().find("重试"), std::string::npos) << output();
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(ReadFile(dir / "data/Main/big.ab") == data);
}

TEST(ServeCommand, ServesPackagesForTheUpdater)
{
    TestSupport::TempDir dir;
    dir.Write("content/Main/a b.ab", "spaced");
    dir.Write("content/Main/界面/c.ab", "nested");
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        dir.Write(std::string("content/Main/") + name, "<x|a b.ab>");
    auto crc = Tolva::VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>("spaced"), 6 });
    dir.Write("content/Main/VersionLogs.txt", "t|1|false\na b.ab|6|" + std::to_string(crc) + "\n");
    dir.Write("secret.txt", "outside");

    // No prefix is given, so the banner must show DLC/ as the default.
    ChildProcess serve({ "serve", (dir / "content").string(), "--port", "0" }, (dir / "serve.txt").string());
    std::smatch match;
    std::string banner;
    ASSERT_TRUE(WaitFor([&] {
        banner = ReadFile(dir / "serve.txt");
        return std::regex_search(banner, match, std::regex("at (http://127\\.0\\.0\\.1:[0-9]+/DLC/)\n"));
    })) << banner;
    std::string base = match[1];

    EXPECT_EQ(Body(Web::WebRequest::GetSync(base + "Main/" + Web::EscapeURL("a b.ab"))), "spaced");
    // Folder and file name are escaped separately, which leaves the slash between them as a
    // separator.
    EXPECT_EQ(Body(Web::WebRequest::GetSync(base + "Main/" + Web::EscapeURL("界面") + "/" + Web::EscapeURL("c.ab"))), "nested");
    auto outside = Web::WebRequest::GetSync(base + "%2E%2E/secret.txt");
    EXPECT_FALSE(outside.success);
    EXPECT_NE(Body(outside), "outside");
    // Dropping the four characters of "DLC/" addresses an existing file without the prefix, which
    // must not be found.
    EXPECT_EQ(Web::WebRequest::GetSync(base.substr(0, base.size() - 4) + "Main/FileLogs.txt").status, 404);

    // The updater against it: the default prefix is the one the updater's base URL ends in.
    ChildProcess update({ "update", "--server", base, "--data", (dir / "data").string(), "--package", "Main" }, (dir / "update.txt").string());
    EXPECT_EQ(update.ExitCode(), 0) << ReadFile(dir / "update.txt");
    EXPECT_EQ(ReadFile(dir / "data/Main/a b.ab"), "spaced");
    // The served file has no final newline; the updater's saved copy ends in one.
    EXPECT_EQ(ReadFile(dir / "data/Main/FileLogs.txt"), "<x|a b.ab>\n");

    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.ExitCode(), 0);
}

}
}
