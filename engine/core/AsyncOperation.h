#pragma once

#include <string>

// A scene load in progress. progress rises to 0.9 while the scene loads, then the scene is
// activated and isDone turns true with progress 1.
struct AsyncOperation {
    std::string sceneName;
    float progress = 0;
    bool isDone = false;
};
