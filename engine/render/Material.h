#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Vec2.h"
#include "engine/render/ProceduralTexture.h"

// A material from the content's catalogue (content/materials.json). Renderers share one material
// object, so a texture offset set on it shows on every renderer that uses it.
class Material {
public:
    std::string name;
    Color color = Color::White();
    ProceduralTexture texture{};  // painted on the surface by the window view

    Vec2 GetTextureOffset(std::string_view property) const {
        auto it = _offsets.find(property);
        return it == _offsets.end() ? Vec2{} : it->second;
    }
    void SetTextureOffset(std::string_view property, Vec2 offset) { _offsets[std::string(property)] = offset; }
    // The offset the view scrolls the texture by.
    Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }

private:
    std::map<std::string, Vec2, std::less<>> _offsets;
};
