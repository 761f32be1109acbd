#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vec2.h"
#include "engine/render/ProceduralTexture.h"

// A picture from the content's sprite catalogue (content/sprites.json). The window view draws it;
// the game only assigns pictures and reads their native size.
struct Sprite {
    std::string name;
    Vec2 nativeSize;
    Color color = Color::White();
    ProceduralTexture texture{};  // painted over the colour by the window view

    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const Sprite& a, const Sprite& b) { return a.name == b.name; }
};
