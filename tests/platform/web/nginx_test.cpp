/*
 * Runs the web client against a real nginx process that serves a temporary directory. Plain HTTP
 * covers escaped names, a missing file, a large body and the refusal after the server has stopped;
 * a second setup with a certificate covers HTTPS and HTTP/2. Each test starts its own server on
 * the fixture's root and builds its URLs from BaseUrl, so no port is fixed here.
 */
#include "platform/core/process_state.h"
#include "platform/tasks/main_thread.h"
#include "platform/web/web_request.h"
#include "tests/platform/web/fetch.h"
#include "tests/support/missing_tool.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_certificate.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using WebTest::Fetch;
using WebTest::Text;

struct NginxTest : testing::Test {
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        if (TestSupport::NginxServer::Executable().empty())
            VELMOR_SKIP_FOR_MISSING_TOOL("nginx is not installed (scripts/bootstrap installs it)");
    }
    TestSupport::TempDir root;
};

// The URL of a file under the server's root, each path segment escaped.
std::string UrlOf(std::string const& base, std::vector<std::string> const& segments)
{
    // The slashes are added outside the escaping so that they remain separators, while a reserved
    // character inside a name, such as the # or ? in the fourth case below, is escaped as part of
    // it.
    auto url = base;
    for (auto const& segment : segments)
        url += "/" + Web::EscapeURL(segment);
    return url;
}

TEST_F(NginxTest, ServesNamesWithSpacesAndNonAsciiCharactersEscapedByEscapeURL)
{
    std::vector<std::vector<std::string>> const names = {
        { "plain.bin" },
        { "with space.bin" },
        { "数据", "表 1.txt" },
        { "odd+name#1%?&=;.bin" },
        { "Ünïcode dir", "ẞ é.bin" },
    };
    TestSupport::NginxServer nginx(root.Path());
    uint32_t seed = 1;
    for (auto const& segments : names) {
        std::string relative;
        for (auto const& segment : segments)
            relative += (relative.empty() ? "" : "/") + segment;
        SCOPED_TRACE(relative);
        // The seed sets the length as well as the bytes: the five files hold 1000, 2000 and so on
        // up to 5000 bytes, so an answer with the wrong file's content cannot pass.
        auto content = WebTest::RandomBytes(1000 * seed, seed);
        ++seed;
        root.Write(relative, content);
        auto response = Fetch(UrlOf(nginx.BaseUrl(), segments));
        EXPECT_TRUE(response.success) << response.error;
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(Text(response.body) == content);
    }

    auto missing = Fetch(UrlOf(nginx.BaseUrl(), { "no such.bin" }));
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.status, 404);
    EXPECT_THAT(missing.error, HasSubstr("HTTP 404 Not Found"));
}

TEST_F(NginxTest, LargeBodiesArriveWholeAndStopEndsExactlyOurProcess)
{
    // 5 << 20 is 5,242,880 bytes.
    auto content = WebTest::RandomBytes(5 << 20);
    root.Write("large.bin", content);
    TestSupport::NginxServer nginx(root.Path());
    auto response = Fetch(nginx.BaseUrl() + "/large.bin");
    EXPECT_TRUE(response.success) << response.error;
    EXPECT_TRUE(Text(response.body) == content);

    // Copied before Stop, because Pid() gives -1 afterwards, and kill with -1 addresses every
    // process the caller may signal instead of this one.
    auto pid = nginx.Pid();
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing; the call only reports whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0);
    nginx.Stop();
    EXPECT_EQ(nginx.Pid(), -1);
    EXPECT_NE(::kill(pid, 0), 0); // reaped: the pid is gone

    auto refused = Fetch(nginx.BaseUrl() + "/large.bin");
    EXPECT_THAT(refused.error, HasSubstr("connection refused"));
}

TEST_F(NginxTest, HttpsVerifiesTheCertificateAndSpeaksHttp2)
{
    root.Write("secure.bin", "secret bytes");
    // The key lives in a directory of its own, outside the root that nginx serves.
    TestSupport::TempDir keys;
    auto certificate = TestSupport::WriteTestCertificate(keys.Path());
    TestSupport::NginxServer::Options options;
    options.certificate = certificate.certificate;
    options.key = certificate.key;
    options.accessLog = true;
    TestSupport::NginxServer nginx(root.Path(), options);
    auto url = nginx.BaseUrl() + "/secure.bin";
    ASSERT_TRUE(url.starts_with("https://"));

    // Not signed by an authority the system trusts: refused.
    auto untrusted = Fetch(url);
    EXPECT_FALSE(untrusted.success);
    EXPECT_THAT(untrusted.error, HasSubstr("TLS certificate verification failed"));
    EXPECT_TRUE(untrusted.body.empty());

    Web::RequestOptions trusting;
    // The server's own certificate doubles as the authority file, which is enough for the same URL
    // to be accepted now.
    trusting.caFile = certificate.certificate.string();
    auto trusted = Fetch(url, trusting);
    EXPECT_TRUE(trusted.success) << trusted.error;
    EXPECT_EQ(Text(trusted.body), "secret bytes");
    auto sync = Web::WebRequest::GetSync(url, trusting);
    EXPECT_EQ(Text(sync.body), "secret bytes");

    nginx.Stop(); // flushes the access log
    // The server's log is the evidence for HTTP/2, since the checks on the response cover only its
    // outcome and body.
    EXPECT_THAT(TestSupport::ReadFile(nginx.AccessLog()), HasSubstr("GET /secure.bin HTTP/2.0 200 HTTP/2.0"));
}

}
