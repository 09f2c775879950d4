#pragma once

#include "game/tool/json_result.h"
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace Game::Tool {

// Reads the game's JSON tables from the package "Main" (table `msg` is the text asset
// "Assets/HotUpdateResources/TextAsset/" + msg + ".json") into two process-wide caches that are
// never emptied; GetData and GetJsonData keep one each. Results stay valid for the process (until
// the state is reset). Main thread.
class JsonLoadFromFile {
public:
    static std::string AssetPathOf(std::string const& msg);

    // The table wrapped in a JsonResult (cached); null when the table asset does not exist (nothing
    // is cached then). Text that does not parse is logged ("你获取" ...) and is the error.
    static Velmor::Result<JsonResult const*> GetData(std::string const& msg);
    // The parsed table (cached); a missing table is an error too, logged the same way.
    static Velmor::Result<nlohmann::json const*> GetJsonData(std::string const& msg);

    static void ResetStatics();
};

}
