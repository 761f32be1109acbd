#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class StoreTransaction;

// The current host's key-value store, as the game reads and writes what lasts between runs.
// Every Set is durable when it returns; Save folds the write-ahead log into the file. A Get that
// finds a value not fitting its kind keeps that value aside in the store and logs a warning, so
// the default it returns can be written over it without losing it.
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
    // Keeps the key's stored value aside (KeyValueStore::KeepAside) and logs the warning.
    static void KeepAside(std::string_view key, std::string_view what = "a value that does not fit its kind");

    // Sets that land together or not at all, on the current host's store (StoreTransaction).
    // A failed Commit is logged as an error.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        [[nodiscard]] bool Commit();

    private:
        std::unique_ptr<StoreTransaction> _transaction;
    };
};
