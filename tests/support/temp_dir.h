#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

// A fresh directory under the system temp directory, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& Path() const { return _path; }
    // Path of `relative` inside the directory.
    std::filesystem::path operator/(std::string_view relative) const { return _path / relative; }

    // Writes a file (creating parent directories) and returns its path.
    std::filesystem::path Write(std::string_view relative, std::string_view content) const;

private:
    std::filesystem::path _path;
};

std::string ReadFile(std::filesystem::path const& path);

}
