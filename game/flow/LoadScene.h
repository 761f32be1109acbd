#pragma once

#include <string>

#include "engine/Engine.h"

// Scene loading for buttons.
class LoadScene : public Component {
public:
    void LoadLevel(std::string sceneName);
    // Offline mode first, then the scene: for trying a course straight from a menu.
    void LoadLevelForTesting(std::string sceneName);

    static void Fields(FieldSet<LoadScene>& f) {
        f.Method("LoadLevel", &LoadScene::LoadLevel);
        f.Method("LoadLevelForTesting", &LoadScene::LoadLevelForTesting);
    }
};
