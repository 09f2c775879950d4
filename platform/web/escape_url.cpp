/*
 * Percent-encodes text byte by byte, so a multi-byte UTF-8 character becomes several %XX groups
 * and a slash is escaped too: "a/b" gives "a%2Fb".
 */
#include "platform/web/web_request.h"

namespace Web {

std::string EscapeURL(std::string_view segment)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size());
    for (char c : segment) {
        // Unsigned, so the shift below yields an index of 0..15.
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

}
