#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/HostSystem.h"
#include "engine/core/Result.h"

class Host;

// A host's graphics quality levels: their names from quality.json under the content roots (the
// last root that has the file wins) and the level in use, which lasts across scene loads.
//
//   { "levels": ["Low", "Medium", "High"], "default": 1 }     // default: optional, else 0
class QualityLevels final : public HostSystem {
public:
    explicit QualityLevels(Host& host);

    // The built-in content folder until set; takes effect at the next Load.
    void SetSearchRoots(std::vector<std::filesystem::path> roots);
    // Reads the levels now (the app checks its content with this at start-up).
    Result<void> Load();
    Result<void> LoadFile(const std::filesystem::path& file);

    // Loaded on first use; empty, with the error in the log, if the file is missing or wrong.
    const std::vector<std::string>& names();
    int level();
    // An index outside the list is ignored, with a warning.
    void SetLevel(int index);
    // Called with the new level when it changes (the window view applies its settings).
    Event<int> levelChanged;

private:
    void EnsureLoaded();

    Host& _host;
    std::vector<std::filesystem::path> _roots;
    std::vector<std::string> _names;
    int _level = 0;
    bool _loaded = false;
};
