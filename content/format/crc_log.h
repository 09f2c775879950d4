#pragma once

#include "platform/core/result.h"
#include "content/format/package_file_names.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tolva {


// Fills `crcs` from the text of a CRC log: every line with exactly three fields whose field 1 is an
// unsigned 32-bit decimal records field 0 → field 1; a later line for the same name replaces an
// earlier one; every other line is ignored.
void ReadCrcLog(std::string_view text, std::unordered_map<std::string, uint32_t>& crcs);

// The line recorded for one downloaded file, with its line terminator.
std::string FormatCrcLogLine(std::string_view fileName, uint32_t crc, std::string_view updateTime);

// Appends records to a package's CRC log. Each line goes to the file in one write, so a record
// written before an interruption stays in the file. Main thread.
class CrcLogWriter {
public:
    // Opens the file for appending, creating it when missing. When the file ends in the middle of a
    // line (an earlier run was interrupted while writing), a line feed is added first so that the
    // next record starts on a line of its own.
    static Velmor::Result<CrcLogWriter> Open(std::filesystem::path const& path);

    CrcLogWriter(CrcLogWriter&& other) noexcept;
    CrcLogWriter& operator=(CrcLogWriter&& other) noexcept;
    ~CrcLogWriter();

    // Writes the text to the file at once (no buffering in the process).
    Velmor::Result<void> Append(std::string_view text);
    // Makes what was appended durable.
    Velmor::Result<void> Sync();
    void Close();
    bool IsOpen() const { return _fd >= 0; }
    std::filesystem::path const& Path() const { return _path; }

private:
    CrcLogWriter(int fd, std::filesystem::path path);
    int _fd = -1;
    std::filesystem::path _path;
};

}
