#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/core/Vec2.h"

// Scrolls a texture of the renderer's shared material, so every object with that material flows
// with it. The offset keeps counting while the renderer is off.
class ScrollingUVs_Layers : public Component {
public:
    Vec2 uvAnimationRate{1.0f, 0.0f};
    std::string textureName = "_MainTex";
    Vec2 uvOffset;

    static void Fields(FieldSet<ScrollingUVs_Layers>& f) {
        f.Field("uvAnimationRate", &ScrollingUVs_Layers::uvAnimationRate);
        f.Field("textureName", &ScrollingUVs_Layers::textureName);
    }

    void LateUpdate() override;
};
