/*
 * Appends entries to a log file and keeps its own byte count, so Write can decide on a rotation
 * without asking the file system each time.
 */
#include "tools/log_file.h"

#include <system_error>

namespace Tools {

LogFile::LogFile(std::filesystem::path path, std::uintmax_t cap)
    : _path(std::move(path))
    , _cap(cap)
{
    std::error_code error;
    std::filesystem::create_directories(_path.parent_path(), error);
    auto size = std::filesystem::file_size(_path, error);
    _size = error ? 0 : size;
    _out.open(_path, std::ios::binary | std::ios::app);
}

void LogFile::Rotate()
{
    _out.close();
    std::error_code error;
    std::filesystem::rename(_path, std::filesystem::path(_path.string() + ".1"), error);
    _out.open(_path, std::ios::binary | std::ios::trunc);
    _size = 0;
}

void LogFile::Write(std::string_view entry)
{
    // With a cap of 100 and 90 bytes held, a 10-byte entry needs 11 with its newline, and 101
    // rotates. An empty file takes an entry of whatever length.
    if (_size > 0 && _size + entry.size() + 1 > _cap)
        Rotate();
    if (!_out)
        return;
    _out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    _out.put('\n');
    _out.flush();
    _size += entry.size() + 1;
}

}
