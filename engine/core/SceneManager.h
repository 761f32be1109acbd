#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/AsyncOperation.h"

// Scene loading on the current host. A load takes effect at the end of the frame.
class SceneManager {
public:
    static void LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::string GetActiveSceneName();
};
