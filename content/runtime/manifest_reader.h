#pragma once

#include "content/fwd.h"
#include "platform/core/result.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva {

// The error a package's initialisation fails with when a manifest breaks the grammar (the reader's
// error text): a record with fewer than two fields, a name given twice as field 0, or a bundle file
// name that would leave the package directory.
class ManifestFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the three manifests of a package. A record is a "<", one or more characters other than a
// line feed (as few as possible), then the first following ">"; everything outside records is
// ignored. A record splits at every "|" into untrimmed fields. Any thread (no shared state).
class ManifestReader {
public:
    // The text between the brackets of each record, in file order, at most `limit` of them; views
    // into `text`. Linear in the text's length.
    static std::vector<std::string_view> FindRecords(std::string_view text, size_t limit = SIZE_MAX);
    // The fields of one record; empty fields stay.
    static std::vector<std::string_view> SplitFields(std::string_view record);
    // Why a bundle file name must not be joined to the package directory (absolute, a drive
    // prefix, a ".." segment, a NUL), or none when it is safe.
    static std::optional<std::string> UnsafeBundleFileName(std::string_view name);

    // Records of "FileLogs.txt" into LoadFileDic, "DependLogs.txt" into LoadDependDic,
    // "GroupLogs.txt" into LoadGroupDic and LoadGroupDicKey. Each record is stored before the next
    // is read, so the records before a format error stay. A text over kMaxLogTextBytes or with more
    // than kMaxLogRecords records is refused before any record is stored; a record over
    // kMaxLogLineBytes is a format error. A format error names the manifest, the record and what
    // is wrong with it.
    static Velmor::Result<void> ReadFileLogs(std::string_view text, BundleRuntimeInfo& info);
    static Velmor::Result<void> ReadDependLogs(std::string_view text, BundleRuntimeInfo& info);
    static Velmor::Result<void> ReadGroupLogs(std::string_view text, BundleRuntimeInfo& info);
};

}
