/*
 * Tests, deletes, reads and writes whole files by path. HasFile and Delete use the error_code
 * overloads of std::filesystem and drop the code, so a failure shows as false or as nothing
 * deleted. FileToByte and ByteToFile report theirs to the engine log under .NET exception names,
 * then return none or false.
 */
#include "host/hotcode/file_mgr.h"

#include "host/log/engine_log.h"
#include "platform/core/regular_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Velmor::Core {

namespace fs = std::filesystem;

bool FileMgr::HasFile(std::string_view path)
{
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

void FileMgr::Delete(std::string_view path)
{
    std::error_code error;
    fs::path target(path);
    // is_regular_file follows links, so is_symlink is needed to catch dangling links and links to
    // directories. Removing the link first also keeps the directory step below from reaching the
    // contents of the link's target.
    if (fs::is_regular_file(target, error) || fs::is_symlink(target, error))
        fs::remove(target, error);
    if (fs::is_directory(target, error))
        fs::remove_all(target, error);
}

std::optional<std::vector<uint8_t>> FileMgr::FileToByte(std::string_view fileUrl)
{
    std::string path(fileUrl);
    std::error_code error;
    // Checked separately only so that a missing file is logged as not found rather than as a read
    // failure.
    if (!fs::exists(fs::path(path), error)) {
        LogExceptionToEngine("System.IO.FileNotFoundException", "Could not open file \"" + path + "\": " + std::strerror(ENOENT));
        return std::nullopt;
    }
    // A directory, a device or a file too large to hold is refused before anything is allocated.
    auto bytes = ReadRegularFile(path, kNoSizeCap);
    if (!bytes) {
        LogExceptionToEngine("System.IO.IOException", "Could not read file \"" + path + "\": " + bytes.GetError().message);
        return std::nullopt;
    }
    return std::move(bytes).Value();
}

bool FileMgr::ByteToFile(std::span<uint8_t const> byteArray, std::string_view fileName)
{
    std::string path(fileName);
    // Opening truncates at once, so the old contents are gone even if the write fails afterwards.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        LogExceptionToEngine("System.IO.IOException", "Could not create file \"" + path + "\": " + std::strerror(errno));
        return false;
    }
    file.write(reinterpret_cast<char const*>(byteArray.data()), std::streamsize(byteArray.size()));
    // Buffered bytes may reach the disk only at close, so the state is checked after it; checking
    // earlier could miss a full disk.
    file.close();
    if (!file) {
        LogExceptionToEngine("System.IO.IOException", "Could not write file \"" + path + "\"");
        return false;
    }
    return true;
}

}
