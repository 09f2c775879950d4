#include "content/format/version_log.h"

#include "content/format/log_text.h"

#include <cctype>

namespace Tolva {

static bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(uint8_t(text[i])) != std::tolower(uint8_t(word[i])))
            return false;
    }
    return true;
}

PackageType ReadPackageType(std::string_view field)
{
    if (field == "origin")
        return PackageType::Origin;
    auto word = TrimAsciiWhiteSpace(field);
    if (EqualsIgnoringAsciiCase(word, "true"))
        return PackageType::Encrypt;
    return PackageType::Normal;
}

std::string QuoteLine(std::string_view line)
{
    constexpr size_t kLongest = 120;
    std::string quoted = "\"";
    quoted += line.substr(0, kLongest);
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
    auto crc = ParseDecimal<uint32_t>(fields[2]);
    if (!crc)
        return Velmor::Error { "entry " + QuoteLine(line) + " has a CRC that is not an unsigned 32-bit number" };
    return VersionLogEntry { fields[0], *size, *crc };
}

}
