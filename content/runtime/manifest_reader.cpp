/*
 * Turns the text of a package's manifests into loader objects stored by name in BundleRuntimeInfo.
 * Each Read method has BoundedRecords check the text's size and cut it into records, then passes
 * them one by one to AddLoader, which lets RecordFields check and split a record before a loader
 * is built from it. Errors return as results through TRY, so the first bad record ends the read.
 * Records and fields are views into the caller's text, which must outlive the call, while the
 * loaders keep their own copies.
 */
#include "content/runtime/manifest_reader.h"

#include "content/format/log_text.h"
#include "content/format/text_bounds.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_group.h"
#include "content/format/package_file_names.h"

namespace Tolva {

std::vector<std::string_view> ManifestReader::FindRecords(std::string_view text, size_t limit)
{
    std::vector<std::string_view> records;
    size_t i = 0;
    while (i < text.size() && records.size() < limit) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos)
            break;
        size_t first = open + 1;
        // The first character of a record may be anything but a line feed, even ">".
        if (first >= text.size() || text[first] == '\n') {
            i = open + 1;
            continue;
        }
        // Searching from one past the first character is what lets a record begin with ">": the
        // text "<>a>" gives the record ">a".
        size_t close = text.find_first_of(">\n", first + 1);
        // Neither a closing bracket nor a line feed is left, so no later "<" could complete a
        // record either.
        if (close == std::string_view::npos)
            break;
        if (text[close] == '\n') {
            // No ">" before the line feed: no "<" between here and there starts a record either
            // (each would search the same stretch), so the scan goes on after the line feed and
            // stays linear in the text's length.
            i = close + 1;
            continue;
        }
        records.push_back(text.substr(first, close - first));
        i = close + 1;
    }
    return records;
}

std::vector<std::string_view> ManifestReader::SplitFields(std::string_view record)
{
    return Tolva::SplitFields(record);
}

std::optional<std::string> ManifestReader::UnsafeBundleFileName(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return "contains a NUL character";
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return "is an absolute path";
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return "starts with a drive prefix";
    size_t start = 0;
    // Whole segments are compared, so "a/../b" is refused at its second segment while "a..b" is
    // one segment and passes. Without a further separator, end becomes the size and start moves
    // past it, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return "contains a \"..\" segment";
        start = end + 1;
    }
    return std::nullopt;
}

namespace {

std::string Quote(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

Velmor::Error FormatError(std::string message)
{
    return Velmor::Error { std::move(message) };
}

// Checks one record and returns its fields.
Velmor::Result<std::vector<std::string_view>> RecordFields(std::string_view manifest, std::string_view record, size_t index)
{
    // Tested before the messages below copy the record, so an oversized one is reported by its
    // size alone.
    if (record.size() > kMaxLogLineBytes)
        return FormatError(std::string(manifest) + ": record " + std::to_string(index + 1) + " has " + std::to_string(record.size())
            + " bytes, more than the limit of " + std::to_string(kMaxLogLineBytes));
    auto fields = ManifestReader::SplitFields(record);
    std::string where = std::string(manifest) + ": record " + std::to_string(index + 1) + " <" + std::string(record) + ">";
    // AddLoader reads fields 0 and 1 without testing the count and relies on this check.
    if (fields.size() < 2)
        return FormatError(where + " has fewer than two fields");
    if (auto why = ManifestReader::UnsafeBundleFileName(fields[1]))
        return FormatError(where + " is refused: its bundle file name " + Quote(fields[1]) + " " + *why);
    return fields;
}

template<typename Loader, typename Map>
Velmor::Result<std::shared_ptr<Loader>> AddLoader(std::string_view manifest, std::string_view record, size_t index, Map& map)
{
    auto fields = TRY(RecordFields(manifest, record, index));
    // The lookup comes before the loader is built, so the first record of a name stays in the map
    // and the second one fails the read.
    if (map.find(fields[0]) != map.end())
        return FormatError(std::string(manifest) + ": record " + std::to_string(index + 1) + " <" + std::string(record) + "> repeats the name " + Quote(fields[0]));
    auto loader = std::make_shared<Loader>();
    loader->FilePath = std::string(fields[0]);
    loader->AssetBundleName = std::string(fields[1]);
    // LoadFile and LoadGroup have this list and LoadDepend does not, so further fields of a
    // depends record are dropped. For a file record "a|b|c|d" the list becomes c, d.
    if constexpr (requires { loader->DependFileName; }) {
        for (size_t k = 2; k < fields.size(); ++k)
            loader->DependFileName.emplace_back(fields[k]);
    }
    map.emplace(loader->FilePath, loader);
    return loader;
}

// The records of a manifest within the limits on its size and record count.
Velmor::Result<std::vector<std::string_view>> BoundedRecords(std::string_view manifest, std::string_view text)
{
    if (text.size() > kMaxLogTextBytes)
        return FormatError(std::string(manifest) + " has " + std::to_string(text.size()) + " bytes, more than the limit of "
            + std::to_string(kMaxLogTextBytes));
    // Asking for one record more than allowed is enough to prove the text is over the limit
    // without collecting the rest.
    auto records = ManifestReader::FindRecords(text, kMaxLogRecords + 1);
    if (records.size() > kMaxLogRecords)
        return FormatError(std::string(manifest) + " has more than " + std::to_string(kMaxLogRecords) + " records");
    return records;
}

}

Velmor::Result<void> ManifestReader::ReadFileLogs(std::string_view text, BundleRuntimeInfo& info)
{
    auto records = TRY(BoundedRecords(Tolva::kFileLogsFileName, text));
    for (size_t i = 0; i < records.size(); ++i)
        TRY(AddLoader<LoadFile>(Tolva::kFileLogsFileName, records[i], i, info.LoadFileDic));
    return {};
}

Velmor::Result<void> ManifestReader::ReadDependLogs(std::string_view text, BundleRuntimeInfo& info)
{
    auto records = TRY(BoundedRecords(Tolva::kDependLogsFileName, text));
    for (size_t i = 0; i < records.size(); ++i)
        TRY(AddLoader<LoadDepend>(Tolva::kDependLogsFileName, records[i], i, info.LoadDependDic));
    return {};
}

Velmor::Result<void> ManifestReader::ReadGroupLogs(std::string_view text, BundleRuntimeInfo& info)
{
    auto records = TRY(BoundedRecords(Tolva::kGroupLogsFileName, text));
    for (size_t i = 0; i < records.size(); ++i) {
        auto loader = TRY(AddLoader<LoadGroup>(Tolva::kGroupLogsFileName, records[i], i, info.LoadGroupDic));
        // The key list keeps the groups in file order. It grows only after AddLoader has
        // succeeded, so a refused record adds no key.
        info.LoadGroupDicKey.push_back(loader->FilePath);
    }
    return {};
}

}
