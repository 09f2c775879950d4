/*
 * Turns single lines of a version log into values; the version and entry readers answer a bad line
 * with an error that quotes it. Both split the line into fields, check the field count before
 * indexing, then parse the numbers. No state is kept, and results that are string views point into
 * the caller's line, which must outlive them.
 */
#include "content/format/version_log.h"

#include "content/format/bundle_file_name.h"
#include "content/format/log_text.h"

#include <cctype>

namespace Tolva {

PackageType ReadPackageType(std::string_view field)
{
    // Compared before trimming and with letter case, so " origin" or "Origin" ends up as Normal.
    if (field == "origin")
        return PackageType::Origin;
    auto word = TrimAsciiWhiteSpace(field);
    if (EqualsIgnoringAsciiCase(word, "true"))
        return PackageType::Encrypt;
    return PackageType::Normal;
}

std::string QuoteLine(std::string_view line)
{
    // Counts input bytes before escaping. A control byte grows to four characters, so the result
    // is at most 485 characters with quotes and dots.
    constexpr size_t kLongest = 120;
    std::string quoted = "\"";
    // Control characters are written as escapes: a NUL would cut the text short wherever it is
    // printed, and a line feed or escape sequence would forge or garble log lines.
    for (char c : line.substr(0, kLongest)) {
        // Unsigned, since a negative char would pass for one below 0x20.
        auto byte = uint8_t(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 15];
        } else {
            quoted += c;
        }
    }
    if (line.size() > kLongest)
        quoted += "...";
    quoted += "\"";
    return quoted;
}

Velmor::Result<int32_t> ReadHeaderVersion(std::string_view headerLine, bool isServerHeader)
{
    auto fields = SplitFields(headerLine);
    size_t needed = isServerHeader ? 3 : 2;
    if (fields.size() < needed) {
        return Velmor::Error { "header " + QuoteLine(headerLine) + " has " + std::to_string(fields.size())
            + " fields, expected at least " + std::to_string(needed) };
    }
    auto version = ParseDecimal<int32_t>(fields[1]);
    if (!version)
        return Velmor::Error { "header " + QuoteLine(headerLine) + " has a version that is not a 32-bit number" };
    return *version;
}

std::string_view ReadHeaderBuildTime(std::string_view headerLine)
{
    // Without a "|", find returns npos and the whole line is the build time.
    return headerLine.substr(0, headerLine.find('|'));
}

Velmor::Result<VersionLogEntry> ReadVersionLogEntry(std::string_view line)
{
    auto fields = SplitFields(line);
    if (fields.size() < 3)
        return Velmor::Error { "entry " + QuoteLine(line) + " has fewer than three fields" };
    auto size = ParseDecimal<int64_t>(fields[1]);
    if (!size)
        return Velmor::Error { "entry " + QuoteLine(line) + " has a size that is not a 64-bit number" };
    // A negative size would lift the cap on the body and break the totals.
    if (*size < 0)
        return Velmor::Error { "entry " + QuoteLine(line) + " has a negative size" };
    auto crc = ParseDecimal<uint32_t>(fields[2]);
    if (!crc)
        return Velmor::Error { "entry " + QuoteLine(line) + " has a CRC that is not an unsigned 32-bit number" };
    return VersionLogEntry { fields[0], *size, *crc };
}

}
