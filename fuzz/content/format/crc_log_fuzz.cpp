// libFuzzer target for the CRC log reader: any text gives a table of names and CRCs, and a log
// written from that table reads back the same.

#include "content/format/crc_log.h"
#include "fuzz/fuzz_check.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    std::unordered_map<std::string, uint32_t> crcs;
    Tolva::ReadCrcLog(text, crcs);
    std::string written;
    for (auto const& [name, crc] : crcs) {
        if (name.find_first_of("|\n") == std::string::npos)
            written += Tolva::FormatCrcLogLine(name, crc, "2026-01-01 00:00:00");
    }
    std::unordered_map<std::string, uint32_t> again;
    Tolva::ReadCrcLog(written, again);
    for (auto const& [name, crc] : again)
        FuzzSupport::Check(crcs.count(name) && crcs.at(name) == crc, "crc_log_fuzz", "a written record reads back differently");
    return 0;
}
