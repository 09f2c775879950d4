#include "platform/web/web_request.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeURL, KeepsUnreservedAndPercentEncodesEveryOtherUtf8Byte)
{
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    Case const cases[] = {
        { "", "" },
        { "AZaz09-_.~", "AZaz09-_.~" },
        { "a b", "a%20b" },
        { "x+y=z&q?#%", "x%2By%3Dz%26q%3F%23%25" },
        { "dir/file", "dir%2Ffile" }, // one segment: a slash is data
        { "dir\\file", "dir%5Cfile" },
        { "数据", "%E6%95%B0%E6%8D%AE" },
        { "é", "%C3%A9" },
        { std::string_view("\x00\x7f\xff", 3), "%00%7F%FF" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Web::EscapeURL(c.in), c.out) << "input: " << c.in;
}

}

namespace {

TEST(RedactUrl, HidesUserInformationOnly)
{
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    Case const cases[] = {
        { "http://host/a", "http://host/a" },
        { "http://user:secret@host:80/DLC/", "http://***@host:80/DLC/" },
        { "https://user@host", "https://***@host" },
        { "http://u:p@ss@host/x@y", "http://***@host/x@y" }, // the last "@" before the path ends it
        { "http://host/path@not-user", "http://host/path@not-user" },
        { "/plain/path@x", "/plain/path@x" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Web::RedactUrl(c.in), c.out) << "input: " << c.in;
}

}
