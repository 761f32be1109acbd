#pragma once

#include <cstdio>
#include <memory>

#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "game/GameComponents.h"

// The game's own content with every game type registered, loaded once per benchmark program.
inline std::shared_ptr<const Content> GameContent() {
    static const std::shared_ptr<const Content> content = [] {
        RegisterGameComponents();
        auto loaded = ContentLoader::Load({TUMBLERUN_SOURCE_DIR "/content"});
        if (!loaded.Ok()) {
            std::fprintf(stderr, "%s\n", loaded.ErrorMessage().c_str());
            return std::shared_ptr<const Content>();
        }
        return loaded.Value();
    }();
    return content;
}
