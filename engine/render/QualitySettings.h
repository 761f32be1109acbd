#pragma once

#include <string>
#include <vector>

// The current host's graphics quality levels, read as the game reads them (see QualityLevels).
class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // The window view applies every change at once, so applyExpensiveChanges changes nothing;
    // it is there because the game passes it.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
};
