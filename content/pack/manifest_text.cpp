/*
 * Joins fields into the package's text files in the order given, escaping and checking nothing, so
 * callers must keep separators and line breaks out of the values.
 */
#include "content/pack/manifest_text.h"

namespace Tolva::Pack {

std::string ManifestText(std::vector<ManifestRecord> const& records)
{
    std::string text;
    for (auto const& record : records) {
        text += '<';
        for (size_t i = 0; i < record.size(); ++i) {
            // The separator goes before each field but the first: {"a", "b"} gives <a|b>, and an
            // empty record gives <>.
            if (i)
                text += '|';
            text += record[i];
        }
        text += ">\n";
    }
    return text;
}

std::string VersionLogText(std::string_view buildTime, int32_t version, PackageType type, std::vector<VersionEntry> const& entries)
{
    std::string text;
    text += buildTime;
    text += '|';
    text += std::to_string(version);
    text += '|';
    text += PackageTypeWord(type);
    text += '\n';
    for (auto const& entry : entries) {
        text += entry.file;
        text += '|';
        text += std::to_string(entry.size);
        text += '|';
        text += std::to_string(entry.crc);
        text += '\n';
    }
    return text;
}

}
