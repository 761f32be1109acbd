#pragma once

#include "engine/data/FieldSet.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

// A picture shown through a window onto its texture: uvRect is the part of the texture shown,
// in texture coordinates (0..1 spans it once; beyond repeats), so moving it scrolls the picture.
class RawImage : public Graphic {
public:
    Sprite texture;
    Rect uvRect{0, 0, 1, 1};

    static void Fields(FieldSet<RawImage>& f) {
        GraphicFields(f);
        f.Field("texture", &RawImage::texture);
        f.Field("uvRect", &RawImage::uvRect);
    }
};
