#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/HostSystem.h"
#include "engine/core/Result.h"

class Host;
class KeyValueStore;

// A host's persistent key-value store (what PlayerPrefs reads and writes): in memory until UseFile
// names the data folder's file. The store is folded into its file when the host ends.
class PrefsSystem final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Prefs;
    explicit PrefsSystem(Host& host);
    ~PrefsSystem() override;

    KeyValueStore& store();
    // Opens (or creates) the store file; its warnings (a corrupt file moved aside) go to the log.
    Result<void> UseFile(const std::filesystem::path& file);

private:
    Host& _host;
    std::unique_ptr<KeyValueStore> _store;
};
