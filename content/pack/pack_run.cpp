#include "content/pack/pack_run.h"

#include "content/pack/package_writer.h"
#include "content/pack/pack_inputs.h"

#include "platform/core/regular_file.h"

#include <cstdlib>

namespace Tolva::Pack {

namespace {

// A pack file lists paths, not contents; far larger than any real one.
constexpr uint64_t kPackFileMaxBytes = uint64_t(64) << 20;

}

Velmor::Result<PackOutcome> RunPack(PackRequest const& request)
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
    // Before anything else can fail, so that a package a killed run left moved aside is back.
    RecoverPackageDirectories(request.outRoot);
    auto buildTime = TRY(ResolveBuildTime(request.buildTime, pack->buildTime, std::getenv("SOURCE_DATE_EPOCH")));
    auto secrets = TRY(ReadSecrets(pack.Value(), request.sourceDir));
    PackInputs inputs { request.sourceDir, std::move(buildTime), std::move(secrets) };
    auto built = TRY(BuildPackage(pack.Value(), inputs));
    auto written = TRY(WritePackageDirectory(built, request.outRoot));
    return PackOutcome { std::move(written), std::move(built) };
}

}
