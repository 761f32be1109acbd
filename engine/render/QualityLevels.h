#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/HostSystem.h"
#include "engine/core/Result.h"

class Host;

// A host's graphics quality levels: their names, from the content's quality.json, and the level
// in use, which lasts across scene loads.
//
//   { "levels": ["Low", "Medium", "High"], "default": 1 }     // default: optional, else 0
class QualityLevels final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Quality;
    struct List {
        std::vector<std::string> names;
        int initial = 0;
    };

    explicit QualityLevels(Host& host);

    // A quality.json's text; the error starts with the file's name.
    static Result<List> Parse(std::string_view text, const std::string& fileName);
    // The content's levels, given at start; the level in use becomes the list's default.
    void SetLevels(const List& levels);

    // Empty until the content has given the levels.
    const std::vector<std::string>& names() const { return _names; }
    int level() const { return _level; }
    // An index outside the list is ignored, with a warning.
    void SetLevel(int index);
    // Called with the new level when it changes (the window view applies its settings).
    Event<int> levelChanged;

private:
    Host& _host;
    std::vector<std::string> _names;
    int _level = 0;
};
