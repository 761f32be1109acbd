#pragma once

#include "engine/data/FieldSet.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

// A catalogue picture in a user-interface rectangle, optionally filled in part (bars, timers).
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; radial fills
    // count corners or edges clockwise from the bottom.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // The shown fraction of a Filled image, 0..1.
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    // The part of the rectangle a Horizontal or Vertical fill shows; the whole rectangle for other
    // types and for radial fills, which the view cuts by angle.
    Rect FilledRect();

    // Sizes the rectangle to the sprite's native size (nothing without a sprite).
    void SetNativeSize();

    static void Fields(FieldSet<Image>& f) {
        GraphicFields(f);
        f.Field("sprite", &Image::sprite);
        f.Enum("type", &Image::type,
               {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Tiled", Type::Tiled}, {"Filled", Type::Filled}});
        f.Enum("fillMethod", &Image::fillMethod,
               {{"Horizontal", FillMethod::Horizontal},
                {"Vertical", FillMethod::Vertical},
                {"Radial90", FillMethod::Radial90},
                {"Radial180", FillMethod::Radial180},
                {"Radial360", FillMethod::Radial360}});
        f.Field("fillOrigin", &Image::fillOrigin, {0, 3});
        f.Field("fillClockwise", &Image::fillClockwise);
        f.Field("preserveAspect", &Image::preserveAspect);
        f.Field("fillAmount", &Image::_fillAmount, {0, 1});
    }

private:
    float _fillAmount = 1;
};
