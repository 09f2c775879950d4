/*
 * Decides from the text of a URL alone whether a request goes over http(s), to a local file or
 * nowhere. The http and file prefixes are tested first, then any other scheme, and what remains is
 * taken as a plain path.
 */
#include "platform/web/location.h"

#include "platform/core/hex_digit.h"

#include <cctype>

namespace Web::Detail {

namespace {

// The prefix must be given in lower case, since only the text is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// A '%' not followed by two hex digits stays as it is, so unescaped paths built by plain
// concatenation still read.
std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = Velmor::HexDigitValue(text[i + 1]);
            int low = Velmor::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}

Location Classify(std::string_view url)
{
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"))
        return { Location::Kind::Remote, {} };
    if (StartsWithNoCase(url, "file://")) {
        auto rest = url.substr(7);
        if (StartsWithNoCase(rest, "localhost/"))
            rest.remove_prefix(9);
        return { Location::Kind::LocalFile, PercentDecode(rest) };
    }
    auto scheme = url.find("://");
    if (scheme != std::string_view::npos && scheme > 0) {
        bool isScheme = true;
        for (char c : url.substr(0, scheme))
            isScheme = isScheme && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        if (isScheme)
            return { Location::Kind::Unsupported, {} };
    }
    // Not percent-decoded: "a%20b" names a file with those very characters.
    return { Location::Kind::LocalFile, std::string(url) };
}

}
