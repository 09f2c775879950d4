#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// Persistent key-value settings (32-bit ints, floats, strings; one value per key), kept in
// "PlayerPrefs.json" in Application::persistentDataPath. Read on first use; a file that cannot be
// parsed is logged as an error and read as empty settings. Changes are written at the end of the
// frame in which they were made, by Save, and at shutdown, always atomically (a temporary file in
// the same directory, flushed, then renamed over the old one), so a crash leaves the old file or
// the new one, never half of one. Main thread.
class PlayerPrefs {
public:
    // The stored value, or `defaultValue` when the key is absent or holds another type.
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes pending changes now; false (logged) when the file cannot be written.
    static bool Save();

    // The settings file's path.
    static std::string FilePath();
};

}
