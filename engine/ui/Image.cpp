/*
 * Cuts the canvas rectangle down to its filled share, and sizes it to the sprite on request.
 */
#include "engine/ui/Image.h"

#include "engine/core/Mathf.h"
#include "engine/ui/RectTransform.h"

void Image::SetFillAmount(float amount) { _fillAmount = Mathf::Clamp01(amount); }

Rect Image::FilledRect() {
    Rect r = rectTransform().CanvasRect();
    if (type != Type::Filled) return r;
    if (fillMethod == FillMethod::Horizontal) {
        const float shown = r.width * _fillAmount;
        // Origin 1 keeps the right edge in place: x 10, width 200 and fill 0.25 give x 160, width
        // 50.
        return {fillOrigin == 1 ? r.x + r.width - shown : r.x, r.y, shown, r.height};
    }
    if (fillMethod == FillMethod::Vertical) {
        const float shown = r.height * _fillAmount;
        return {r.x, fillOrigin == 1 ? r.y + r.height - shown : r.y, r.width, shown};
    }
    return r;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    rectTransform().SetSize(sprite.nativeSize);
}
