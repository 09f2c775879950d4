/*
 * Keeps the content runtime's process-wide settings and works out its two root directories on
 * demand. A PathSetting asks its provider at the first read and caches the answer, so later reads
 * return the same string until an assignment replaces it or Reset drops it.
 */
#include "content/runtime/asset_component_config.h"

#include "platform/engine/application.h"

namespace Tolva {

std::string_view ToString(AssetLoadMode mode)
{
    switch (mode) {
    case AssetLoadMode::Develop:
        return "Develop";
    case AssetLoadMode::Local:
        return "Local";
    case AssetLoadMode::Build:
        return "Build";
    }
    return "?";
}

PathSetting& PathSetting::operator=(std::string value)
{
    _value = std::move(value);
    _set = true;
    return *this;
}

std::string const& PathSetting::Get() const
{
    if (!_set) {
        // A setting built without a provider reads as an empty string, which is cached like any
        // other value.
        _value = _provider ? _provider() : std::string();
        _set = true;
    }
    return _value;
}

void PathSetting::Reset()
{
    _value.clear();
    _set = false;
}

namespace {

std::string DefaultDataDirectory()
{
    return Engine::Application::persistentDataPath();
}

std::string DefaultShippedDirectory()
{
    return Engine::Application::streamingAssetsPath();
}

}

PathSetting AssetComponentConfig::HotfixPath { DefaultDataDirectory };
PathSetting AssetComponentConfig::LocalBundlePath { DefaultShippedDirectory };

void AssetComponentConfig::Reset()
{
    // These values repeat the initialisers in the header, so a changed default has to be changed
    // in both places.
    AssetLoadMode = ::Tolva::AssetLoadMode::Local;
    HotfixPath.Reset();
    LocalBundlePath.Reset();
    BundleServerUrl = "http://127.0.0.1/BundleData/";
    MaxDownLoadCount = 8;
    ReDownLoadCount = 3;
    DefaultBundlePackageName.clear();
}

}
