#include "platform/engine/settings/player_prefs.h"

#include "platform/core/atomic_file.h"
#include "platform/core/regular_file.h"
#include "platform/core/strict_json.h"

#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Engine {

using Detail::Ctx;
using Detail::PrefsState;
using nlohmann::json;

namespace {

constexpr char kFileName[] = "PlayerPrefs.json";

// JSON has no NaN or infinities (nlohmann writes them as null), so those floats are stored by name.
json FloatValue(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

float ReadFloat(json const& value)
{
    if (value.is_string()) {
        auto const& name = value.get_ref<std::string const&>();
        if (name == "NaN")
            return std::numeric_limits<float>::quiet_NaN();
        if (name == "Infinity")
            return std::numeric_limits<float>::infinity();
        if (name == "-Infinity")
            return -std::numeric_limits<float>::infinity();
    }
    return value.get<float>();
}

PrefsState& Loaded()
{
    auto& prefs = Ctx().prefs;
    if (prefs.loaded)
        return prefs;
    prefs.loaded = true;
    prefs.values.clear();
    auto path = PlayerPrefs::FilePath();
    prefs.loadedFrom = path;
    // What a killed write left goes; the file itself is the old one or the new one.
    Velmor::RemoveLeftoverWrites(path);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return prefs; // no settings yet
    auto text = Velmor::ReadRegularFileText(path, Velmor::kDocumentMaxBytes);
    try {
        if (!text)
            throw std::runtime_error(text.GetError().message);
        auto read = Velmor::ReadStrictJson(text.Value(), "settings");
        if (!read)
            throw std::runtime_error(read.GetError().message);
        auto document = std::move(read).Value();
        auto const& values = document.at("values");
        for (auto it = values.begin(); it != values.end(); ++it) {
            auto const& entry = it.value();
            auto const& type = entry.at("type").get_ref<std::string const&>();
            if (type == "int")
                prefs.values[it.key()] = entry.at("value").get<int32_t>();
            else if (type == "float")
                prefs.values[it.key()] = ReadFloat(entry.at("value"));
            else if (type == "string")
                prefs.values[it.key()] = entry.at("value").get<std::string>();
            else
                throw std::runtime_error("unknown value type \"" + type + "\" of key \"" + it.key() + "\"");
        }
    } catch (std::exception const& error) {
        prefs.values.clear();
        Debug::LogError("PlayerPrefs: the settings file '" + path + "' is corrupt (" + error.what() + "); starting with empty settings");
    }
    return prefs;
}

void Changed(PrefsState& prefs)
{
    prefs.dirty = true;
    prefs.saveFailed = false;
}

bool WriteAtomically(std::string const& path, std::string const& content)
{
    if (auto written = Velmor::WriteFileAtomically(path, { reinterpret_cast<uint8_t const*>(content.data()), content.size() }); !written) {
        Debug::LogError("PlayerPrefs: cannot replace '" + path + "': " + written.GetError().message);
        return false;
    }
    return true;
}

}

namespace Detail {
void SaveSettingsIfChanged()
{
    auto& prefs = Ctx().prefs;
    if (prefs.dirty && !prefs.saveFailed && !PlayerPrefs::Save())
        prefs.saveFailed = true;
}
}

std::string PlayerPrefs::FilePath()
{
    return (std::filesystem::path(Application::persistentDataPath()) / kFileName).string();
}

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue)
{
    auto& prefs = Loaded();
    auto it = prefs.values.find(key);
    if (it == prefs.values.end())
        return defaultValue;
    auto const* value = std::get_if<int32_t>(&it->second);
    return value ? *value : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue)
{
    auto& prefs = Loaded();
    auto it = prefs.values.find(key);
    if (it == prefs.values.end())
        return defaultValue;
    auto const* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    auto& prefs = Loaded();
    auto it = prefs.values.find(key);
    if (it == prefs.values.end())
        return std::string(defaultValue);
    auto const* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value)
{
    auto& prefs = Loaded();
    prefs.values[std::string(key)] = value;
    Changed(prefs);
}

void PlayerPrefs::SetFloat(std::string_view key, float value)
{
    auto& prefs = Loaded();
    prefs.values[std::string(key)] = value;
    Changed(prefs);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    auto& prefs = Loaded();
    prefs.values[std::string(key)] = std::string(value);
    Changed(prefs);
}

bool PlayerPrefs::HasKey(std::string_view key)
{
    auto& prefs = Loaded();
    return prefs.values.find(key) != prefs.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    auto& prefs = Loaded();
    auto it = prefs.values.find(key);
    if (it == prefs.values.end())
        return;
    prefs.values.erase(it);
    Changed(prefs);
}

void PlayerPrefs::DeleteAll()
{
    auto& prefs = Loaded();
    prefs.values.clear();
    Changed(prefs);
}

bool PlayerPrefs::Save()
{
    auto& prefs = Ctx().prefs;
    if (!prefs.loaded || !prefs.dirty)
        return true;
    json values = json::object();
    for (auto& [key, value] : prefs.values) {
        if (auto const* i = std::get_if<int32_t>(&value))
            values[key] = { { "type", "int" }, { "value", *i } };
        else if (auto const* f = std::get_if<float>(&value))
            values[key] = { { "type", "float" }, { "value", FloatValue(*f) } };
        else
            values[key] = { { "type", "string" }, { "value", std::get<std::string>(value) } };
    }
    json document = { { "version", 1 }, { "values", std::move(values) } };
    // Written where they were read from, even when the data directory changed since.
    // Bytes that are not UTF-8 would make dump throw; they are written as U+FFFD instead.
    if (!WriteAtomically(prefs.loadedFrom, document.dump(2, ' ', false, json::error_handler_t::replace)))
        return false;
    prefs.dirty = false;
    return true;
}

}
