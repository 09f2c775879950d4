/*
 * Reads and writes the log that pairs a file name with its CRC. FormatCrcLogLine builds lines of
 * the form ReadCrcLog accepts, and CrcLogWriter adds them at the end of the file. The writer owns
 * its descriptor, with -1 meaning closed; the usual order is Open, Append, then Sync when the
 * records must be durable.
 */
#include "content/format/crc_log.h"

#include "content/format/log_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Tolva {

void ReadCrcLog(std::string_view text, std::unordered_map<std::string, uint32_t>& crcs)
{
    for (auto line : SplitLines(text)) {
        if (IsBlankLine(line))
            continue;
        auto fields = SplitFields(line);
        if (fields.size() != 3)
            continue;
        auto crc = ParseDecimal<uint32_t>(fields[1]);
        if (!crc)
            continue;
        // The log grows at its end, so the last line for a name is the newest. Entries already in
        // the map stay unless a line names them.
        crcs.insert_or_assign(std::string(fields[0]), *crc);
    }
}

std::string FormatCrcLogLine(std::string_view fileName, uint32_t crc, std::string_view updateTime)
{
    std::string line;
    // Two bars, a line feed and at most 10 digits (4294967295) need 13 bytes, so 14 avoids a
    // reallocation.
    line.reserve(fileName.size() + updateTime.size() + 14);
    line += fileName;
    line += '|';
    line += std::to_string(crc);
    line += '|';
    line += updateTime;
    line += '\n';
    return line;
}

// Reads errno, so it must run before another call can change it.
static std::string ErrnoText(std::string_view what, std::filesystem::path const& path)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// write may take only part of the text, so the loop goes on with the rest. On failure errno is
// still set, and a part may already be in the file.
static bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(size_t(written));
    }
    return true;
}

Velmor::Result<CrcLogWriter> CrcLogWriter::Open(std::filesystem::path const& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Velmor::Error { ErrnoText("cannot open", path) };
    // From here the writer owns the descriptor, so the error return below closes it too.
    CrcLogWriter writer(fd, path);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        char last = 0;
        // A log cut off at "b|77" gets its line feed here; that line has two fields, so ReadCrcLog
        // skips it.
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
            if (!WriteAll(fd, "\n"))
                return Velmor::Error { ErrnoText("cannot write", path) };
        }
    }
    return writer;
}

CrcLogWriter::CrcLogWriter(int fd, std::filesystem::path path)
    : _fd(fd)
    , _path(std::move(path))
{
}

CrcLogWriter::CrcLogWriter(CrcLogWriter&& other) noexcept
    : _fd(std::exchange(other._fd, -1))
    , _path(std::move(other._path))
{
}

CrcLogWriter& CrcLogWriter::operator=(CrcLogWriter&& other) noexcept
{
    if (this != &other) {
        // Without this the descriptor held so far would leak.
        Close();
        _fd = std::exchange(other._fd, -1);
        _path = std::move(other._path);
    }
    return *this;
}

CrcLogWriter::~CrcLogWriter()
{
    Close();
}

Velmor::Result<void> CrcLogWriter::Append(std::string_view text)
{
    if (_fd < 0)
        return Velmor::Error { "CRC log " + _path.string() + " is closed" };
    if (!WriteAll(_fd, text))
        return Velmor::Error { ErrnoText("cannot write", _path) };
    return {};
}

// A closed writer has nothing to flush and reports success, whereas Append reports an error.
Velmor::Result<void> CrcLogWriter::Sync()
{
    if (_fd >= 0 && ::fdatasync(_fd) != 0)
        return Velmor::Error { ErrnoText("cannot write", _path) };
    return {};
}

void CrcLogWriter::Close()
{
    if (_fd >= 0)
        ::close(std::exchange(_fd, -1));
}

}
