/*
 * Loads a JSON table by name, parses it strictly and keeps it until ResetStatics. Both getters
 * look in their own cache, then load the text asset, parse it and store the result only on
 * success. A table read through both getters is therefore parsed and held twice.
 */
#include "game/tool/json_load_from_file.h"

#include "content/runtime/asset_mgr.h"
#include "host/log/log.h"
#include "platform/core/process_state.h"
#include "platform/core/strict_json.h"
#include "platform/engine/assets/asset_bundle.h"

namespace Game::Tool {

namespace {

struct Caches {
    // Callers hold raw pointers to the cached values, so an entry must not be replaced or erased
    // before the reset.
    std::unique_ptr<std::map<std::string, std::unique_ptr<JsonResult>>> jsonResultCache;
    std::unique_ptr<std::map<std::string, std::unique_ptr<nlohmann::json>>> jsonDataCache;
};

Caches& C()
{
    static Caches caches;
    return caches;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Game::Tool::JsonLoadFromFile", Velmor::ProcessState::Stage::Facades, [] { JsonLoadFromFile::ResetStatics(); });

Velmor::Error Failed(std::string const& msg, std::string const& why)
{
    Velmor::Core::Log::PrintError("你获取" + msg + "在读取或转换中发生了异常，请检查！" + why);
    return Velmor::Error { why };
}

// The table's text, or none when the asset is not there.
Engine::Ref<Engine::TextAsset> LoadText(std::string const& msg)
{
    return Velmor::Core::AssetMgr::Load<Engine::TextAsset>(JsonLoadFromFile::AssetPathOf(msg), std::string("Main"));
}

// Deeper nesting is no table; the reader's writer and copies recurse per level.
constexpr size_t kMaxDepth = 512;

// Strict: a field given twice in a row of a table is refused instead of the last one winning.
Velmor::Result<nlohmann::json> Parse(std::string const& msg, Engine::TextAsset const& asset)
{
    auto parsed = Velmor::ReadStrictJson(asset.text(), msg, kMaxDepth);
    if (!parsed) {
        auto const& error = parsed.GetError();
        auto where = error.Where();
        // Reads as path:place: message, or path: message when the parser gives no place.
        return Failed(msg, JsonLoadFromFile::AssetPathOf(msg) + (where.empty() ? "" : ":" + where) + ": " + error.message);
    }
    return std::move(parsed).Value();
}

}

std::string JsonLoadFromFile::AssetPathOf(std::string const& msg)
{
    return "Assets/HotUpdateResources/TextAsset/" + msg + ".json";
}

Velmor::Result<JsonResult const*> JsonLoadFromFile::GetData(std::string const& msg)
{
    auto& cache = C().jsonResultCache;
    if (!cache)
        cache = std::make_unique<std::map<std::string, std::unique_ptr<JsonResult>>>();
    if (auto found = cache->find(msg); found != cache->end())
        return found->second.get();
    auto asset = LoadText(msg);
    // A successful result holding null, so callers can tell a missing table from one that does not
    // parse.
    if (!asset)
        return static_cast<JsonResult const*>(nullptr);
    // TRY leaves before an entry exists. An entry made first would stay null after a failure, and
    // the next call would return it as a missing table.
    auto parsed = TRY(Parse(msg, *asset));
    auto& entry = (*cache)[msg];
    entry = std::make_unique<JsonResult>(std::move(parsed));
    return entry.get();
}

Velmor::Result<nlohmann::json const*> JsonLoadFromFile::GetJsonData(std::string const& msg)
{
    auto& cache = C().jsonDataCache;
    if (!cache)
        cache = std::make_unique<std::map<std::string, std::unique_ptr<nlohmann::json>>>();
    if (auto found = cache->find(msg); found != cache->end())
        return found->second.get();
    auto asset = LoadText(msg);
    // LoadTable in tool_calls.cpp searches for the words "does not exist" to choose its exception,
    // so keep them.
    if (!asset)
        return Failed(msg, AssetPathOf(msg) + ": the table does not exist");
    auto parsed = TRY(Parse(msg, *asset));
    auto& entry = (*cache)[msg];
    entry = std::make_unique<nlohmann::json>(std::move(parsed));
    return static_cast<nlohmann::json const*>(entry.get());
}

void JsonLoadFromFile::ResetStatics()
{
    // Destroys both maps and with them every table handed out; the next getter creates its map
    // again.
    C() = Caches {};
}

}
