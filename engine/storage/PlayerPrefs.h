#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The current host's key-value store, as the game reads and writes what lasts between runs.
// Every Set is durable when it returns; Save folds the write-ahead log into the file.
class PlayerPrefs {
public:
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int32_t value);
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};
