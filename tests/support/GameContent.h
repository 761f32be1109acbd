#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "game/GameComponents.h"

// The game's content with every game type registered, and any test folders laid over it; a load
// that fails is a test failure, and nullptr.
inline std::shared_ptr<const Content> LoadGameContent(std::vector<std::filesystem::path> overlays = {}) {
    RegisterGameComponents();
    std::vector<std::filesystem::path> folders{std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "content"};
    folders.insert(folders.end(), overlays.begin(), overlays.end());
    auto loaded = ContentLoader::Load(folders);
    if (!loaded.Ok()) ADD_FAILURE() << loaded.ErrorMessage();
    return loaded.Ok() ? loaded.Value() : nullptr;
}

// The game's own content, read once per test program.
inline std::shared_ptr<const Content> GameContent() {
    static const std::shared_ptr<const Content> content = LoadGameContent();
    return content;
}
