/*
 * Carries a pack request from its files to a package, in memory or on disk. The assembly reader
 * and both build paths start with the same pack file read, and an error in any step that returns a
 * result ends the run there. Building settles the build time, then the secrets, then hands both to
 * BuildPackage; RunPack adds recovery before that and the directory write after it.
 */
#include "content/pack/pack_run.h"

#include "content/pack/package_writer.h"
#include "content/pack/pack_inputs.h"
#include "content/pack/source_path.h"

#include "platform/core/regular_file.h"

#include <cstdlib>

namespace Tolva::Pack {

namespace {

// A pack file lists paths, not contents; far larger than any real one.
constexpr uint64_t kPackFileMaxBytes = uint64_t(64) << 20;

Velmor::Result<PackFile> ReadPackFile(PackRequest const& request)
{
    std::error_code error;
    if (!std::filesystem::is_directory(request.sourceDir, error))
        return Velmor::Error { "source folder " + request.sourceDir.string() + " is not a directory" };
    auto text = Velmor::ReadRegularFile(request.packFile.string(), kPackFileMaxBytes);
    if (!text)
        return Velmor::Error { "cannot read the pack file: " + text.GetError().message };
    auto pack = PackFile::Parse(std::string_view(reinterpret_cast<char const*>(text->data()), text->size()), request.overrides);
    if (!pack)
        return Velmor::Error { request.packFile.string() + ": " + pack.GetError().message };
    return pack;
}

}

Velmor::Result<std::optional<std::vector<uint8_t>>> ReadPackedAssembly(PackRequest const& request)
{
    auto pack = TRY(ReadPackFile(request));
    // An empty optional is a success without an assembly, so callers must tell it apart from an
    // error.
    if (!pack.hotAssembly)
        return std::optional<std::vector<uint8_t>> {};
    // The secrets first, as RunPack reads them: their errors come before the assembly's.
    TRY(ReadSecrets(pack, request.sourceDir));
    auto bytes = TRY(ReadSourceFile(request.sourceDir, pack.hotAssembly->dll, "hotAssembly.dll", Velmor::kAssemblyFileMaxBytes));
    return std::optional<std::vector<uint8_t>>(std::move(bytes));
}

Velmor::Result<BuiltPackage> BuildPack(PackRequest const& request)
{
    auto pack = TRY(ReadPackFile(request));
    auto buildTime = TRY(ResolveBuildTime(request.buildTime, pack.buildTime, std::getenv("SOURCE_DATE_EPOCH")));
    auto secrets = TRY(ReadSecrets(pack, request.sourceDir));
    // The verified image is passed on unchecked; BuildAssembly compares its hash with the assembly
    // it reads.
    PackInputs inputs { request.sourceDir, std::move(buildTime), std::move(secrets), request.verifiedImage };
    return BuildPackage(pack, inputs);
}

Velmor::Result<PackOutcome> RunPack(PackRequest const& request)
{
    // The parsed pack is dropped and BuildPack reads the file again. This first read lets a bad
    // pack file fail before recovery changes anything in outRoot.
    TRY(ReadPackFile(request));
    // Before anything else can fail, so that a package a killed run left moved aside is back.
    RecoverPackageDirectories(request.outRoot);
    auto built = TRY(BuildPack(request));
    auto written = TRY(WritePackageDirectory(built, request.outRoot));
    return PackOutcome { std::move(written), std::move(built) };
}

}
