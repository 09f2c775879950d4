// libFuzzer target for the manifest reader: any text of "FileLogs.txt", "DependLogs.txt" or
// "GroupLogs.txt" is read into the runtime's tables or refused with a format error.

#include "content/runtime/manifest_reader.h"
#include "content/runtime/bundle_runtime_info.h"
#include "fuzz/fuzz_check.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    for (auto const& record : Tolva::ManifestReader::FindRecords(text)) {
        FuzzSupport::Check(record.data() >= text.data() && record.data() + record.size() <= text.data() + text.size(), "manifest_fuzz", "a record outside the text");
        (void)Tolva::ManifestReader::SplitFields(record);
    }
    for (int kind = 0; kind < 3; kind++) {
        Tolva::BundleRuntimeInfo info("Fuzz", std::nullopt);
        // A format error is an answer like any other; only a crash, a leak or a hang is a finding.
        auto read = kind == 0 ? Tolva::ManifestReader::ReadFileLogs(text, info)
            : kind == 1       ? Tolva::ManifestReader::ReadDependLogs(text, info)
                              : Tolva::ManifestReader::ReadGroupLogs(text, info);
        (void)read;
    }
    return 0;
}
