#include "content/pack/pack_run.h"

#include "content/pack/package_writer.h"
#include "content/pack/pack_inputs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Tolva::Pack {

Velmor::Result<PackOutcome> RunPack(PackRequest const& request)
{
    std::error_code error;
    if (!std::filesystem::is_directory(request.sourceDir, error))
        return Velmor::Error { "source folder " + request.sourceDir.string() + " is not a directory" };
    std::ifstream in(request.packFile, std::ios::binary);
    if (!in)
        return Velmor::Error { "cannot read the pack file " + request.packFile.string() };
    std::ostringstream text;
    text << in.rdbuf();

    auto pack = PackFile::Parse(text.str(), request.overrides);
    if (!pack)
        return Velmor::Error { request.packFile.string() + ": " + pack.GetError().message };
    auto buildTime = ResolveBuildTime(request.buildTime, pack->buildTime, std::getenv("SOURCE_DATE_EPOCH"));
    if (!buildTime)
        return buildTime.GetError();
    auto secrets = ReadSecrets(pack.Value(), request.sourceDir);
    if (!secrets)
        return secrets.GetError();
    PackInputs inputs { request.sourceDir, std::move(buildTime).Value(), std::move(secrets).Value() };
    auto built = BuildPackage(pack.Value(), inputs);
    if (!built)
        return built.GetError();
    auto written = WritePackageDirectory(built.Value(), request.outRoot);
    if (!written)
        return written.GetError();
    return PackOutcome { std::move(written).Value(), std::move(built).Value() };
}

}
