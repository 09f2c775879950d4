#include "content/pack/package_writer.h"

#include <fstream>
#include <unistd.h>

namespace Tolva::Pack {

namespace {

Velmor::Result<void> WriteFile(std::filesystem::path const& path, std::vector<uint8_t> const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        return Velmor::Error { "cannot write " + path.string() };
    return {};
}

}

Velmor::Result<std::filesystem::path> WritePackageDirectory(BuiltPackage const& package, std::filesystem::path const& outRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    auto target = outRoot / package.package;
    if (fs::exists(target, error)) {
        if (!fs::is_directory(target, error))
            return Velmor::Error { target.string() + " exists and is not a directory" };
        if (!fs::is_empty(target, error) && !fs::exists(target / "VersionLogs.txt", error))
            return Velmor::Error { target.string() + " is not empty and holds no package (no VersionLogs.txt); refusing to replace it" };
    }
    fs::create_directories(outRoot, error);
    if (error)
        return Velmor::Error { "cannot create " + outRoot.string() + ": " + error.message() };

    auto suffix = "." + std::to_string(getpid());
    auto staging = outRoot / ("." + package.package + ".new" + suffix);
    auto retired = outRoot / ("." + package.package + ".old" + suffix);
    fs::remove_all(staging, error);
    fs::create_directory(staging, error);
    if (error)
        return Velmor::Error { "cannot create " + staging.string() + ": " + error.message() };
    for (auto const& file : package.files) {
        auto written = WriteFile(staging / file.name, file.bytes);
        if (!written) {
            fs::remove_all(staging, error);
            return written.GetError();
        }
    }

    bool hadOld = fs::exists(target, error);
    if (hadOld) {
        fs::rename(target, retired, error);
        if (error) {
            fs::remove_all(staging, error);
            return Velmor::Error { "cannot move the old package " + target.string() + " aside: " + error.message() };
        }
    }
    fs::rename(staging, target, error);
    if (error) {
        auto message = "cannot move the new package into " + target.string() + ": " + error.message();
        if (hadOld)
            fs::rename(retired, target, error);
        fs::remove_all(staging, error);
        return Velmor::Error { message };
    }
    if (hadOld)
        fs::remove_all(retired, error);
    return target;
}

}
