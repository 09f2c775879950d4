#pragma once

#include "content/runtime/asset_load_mode.h"

#include <cstdint>
#include <string>

namespace Tolva {

// A directory setting whose default is asked for at its first read (after start or Reset), so it
// follows the application's directories as the start-up code configures them. Main thread.
class PathSetting {
public:
    using DefaultProvider = std::string (*)();
    explicit PathSetting(DefaultProvider provider)
        : _provider(provider)
    {
    }
    PathSetting(PathSetting const&) = delete;

    PathSetting& operator=(std::string value);
    PathSetting& operator=(PathSetting const& other) { return *this = std::string(other.Get()); }
    // The value; valid until the next assignment or Reset.
    std::string const& Get() const;
    operator std::string const&() const { return Get(); }
    // Back to the default, asked for again at the next read.
    void Reset();

private:
    DefaultProvider _provider;
    mutable std::string _value;
    mutable bool _set = false;
};

// Process-wide settings of the content runtime, read at the moment of use. Main thread.
struct AssetComponentConfig {
    static inline ::Tolva::AssetLoadMode AssetLoadMode = ::Tolva::AssetLoadMode::Local;
    // Root of downloaded packages (default: the application's writable data directory).
    static PathSetting HotfixPath;
    // Root of the packages shipped with the application (default: its shipped content directory).
    static PathSetting LocalBundlePath;
    // Base URL of the content server; ends in "/".
    static inline std::string BundleServerUrl = "http://127.0.0.1/BundleData/";
    static inline int32_t MaxDownLoadCount = 8;
    static inline int32_t ReDownLoadCount = 3;
    // Package of every call whose package name is absent.
    static inline std::string DefaultBundlePackageName;

    // Every setting back to its default (tests, reload).
    static void Reset();
};

}
