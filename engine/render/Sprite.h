#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vec2.h"
#include "engine/render/ProceduralTexture.h"

// A picture from the content's sprite catalogue (content/sprites.json). The window view draws it;
// the game only assigns pictures and reads their native size. A picture is a shape of one colour:
// a rectangle with rounded corners (a circle when the radius reaches half its height), a soft
// shadow under it, and an icon glyph in its middle, kept sharp at any size.
struct Sprite {
    std::string name;
    Vec2 nativeSize;
    Color color = Color::White();
    ProceduralTexture texture{};  // painted over the colour by the window view
    float radius = 0;             // corner radius, canvas units
    bool shadow = false;          // a soft shadow below, as of a raised button or a panel
    std::string glyph{};          // an icon (UTF-8), from the icon font or any text font
    Color glyphColor = Color::White();
    float glyphScale = 0.6f;  // the glyph's height as a share of the shape's smaller side

    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const Sprite& a, const Sprite& b) { return a.name == b.name; }
};
