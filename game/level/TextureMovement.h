#pragma once

#include "engine/Engine.h"
#include "engine/core/Vec2.h"

class RawImage;

// Scrolls the picture of a raw image on the same object: the shown rectangle, WandH in size,
// moves by `scroll` texture coordinates a second.
class TextureMovement : public Component {
public:
    Vec2 WandH{1, 1};
    Vec2 scroll;
    Vec2 offset;
    Ref<RawImage> rawImage;

    static void Fields(FieldSet<TextureMovement>& f) {
        f.Field("WandH", &TextureMovement::WandH);
        f.Field("scroll", &TextureMovement::scroll);
    }

    void Start() override;
    void Update() override;
};
