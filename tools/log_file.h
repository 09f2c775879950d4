#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace Tools {

// The run's full log ("velmor.log" in the data directory): every line with its whole text and
// stack. Bounded: past `cap` bytes the file becomes "velmor.log.1" (replacing the older one) and a
// new one starts, so at most twice the cap stays on disk. Main thread.
class LogFile {
public:
    static constexpr std::string_view kName = "velmor.log";
    static constexpr std::uintmax_t kDefaultCap = 4u << 20;

    explicit LogFile(std::filesystem::path path, std::uintmax_t cap = kDefaultCap);

    // One entry; a failure to write never stops the run.
    void Write(std::string_view entry);

    std::filesystem::path const& path() const { return _path; }

private:
    void Rotate();

    std::filesystem::path _path;
    std::uintmax_t _cap;
    std::uintmax_t _size = 0;
    std::ofstream _out;
};

}
