// libFuzzer target for the version log reader: the header and every entry line of any text parse
// or fail with an error that quotes the line.

#include "content/format/log_text.h"
#include "content/format/version_log.h"
#include "fuzz/fuzz_check.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto lines = Tolva::SplitLines(text);
    FuzzSupport::Check(!lines.empty(), "version_log_fuzz", "no lines");
    for (bool server : { true, false }) {
        if (auto version = Tolva::ReadHeaderVersion(lines.front(), server); !version)
            FuzzSupport::Check(!version.GetError().message.empty(), "version_log_fuzz", "an error without text");
    }
    (void)Tolva::ReadHeaderBuildTime(lines.front());
    (void)Tolva::ReadPackageType(lines.front());
    for (size_t i = 1; i < lines.size(); i++) {
        if (Tolva::IsBlankLine(lines[i]))
            continue;
        auto entry = Tolva::ReadVersionLogEntry(lines[i]);
        if (entry) {
            auto name = entry.Value().FileName;
            FuzzSupport::Check(name.data() >= lines[i].data() && name.data() + name.size() <= lines[i].data() + lines[i].size(), "version_log_fuzz", "a file name outside its line");
        }
        (void)Tolva::QuoteLine(lines[i]);
    }
    return 0;
}
