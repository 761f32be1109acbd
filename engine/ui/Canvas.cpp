/*
 * Registers canvases while they live and fits them to a window. Fit stores its results on the
 * canvas it is called on, but size() reads the outermost one, so a nested canvas's own fit goes
 * unseen there.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiRegistry.h"
#include "engine/ui/UprightLayout.h"

void Canvas::Awake() { host().System<UiRegistry>().Add(*this); }

void Canvas::OnDestroy() { host().System<UiRegistry>().Remove(*this); }

const Canvas& Canvas::RootCanvas() const {
    const Canvas* root = this;
    // The walk goes on past the first canvas found, so the last one, nearest the top, wins.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* canvas = t->gameObject().GetComponent<Canvas>()) root = canvas;
    return *root;
}

Vec2 Canvas::size() const {
    const Canvas& root = RootCanvas();
    return root._fitted ? root._size : root.referenceResolution;
}

float Canvas::Fit(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    Vec2 ref = referenceResolution;
    // A reference without area becomes the window itself, which gives a scale of 1 instead of a
    // division by zero.
    if (ref.x <= 0 || ref.y <= 0) ref = {w, h};
    if (turnUpright && h > w && ref.x > ref.y) ref = {ref.y, ref.x};
    float scale = 1;
    if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
        const float sx = w / ref.x, sy = h / ref.y;
        switch (screenMatchMode) {
            case MatchMode::Expand: scale = std::min(sx, sy); break;
            case MatchMode::Shrink: scale = std::max(sx, sy); break;
            // With sx 2 and sy 1, a match of 0.5 gives 2^0.5, about 1.41.
            case MatchMode::MatchWidthOrHeight:
                // Between the two in log space, as a canvas scaler does, so 0.5 is the geometric middle.
                scale = std::exp2(std::lerp(std::log2(sx), std::log2(sy), std::clamp(matchWidthOrHeight, 0.0f, 1.0f)));
                break;
        }
    }
    _fitted = true;
    _scale = scale;
    _size = {w / scale, h / scale};
    // Elements move only when the orientation flips; a square window counts as not upright.
    if (const bool upright = h > w; upright != _upright) TurnElements(upright);
    return scale;
}

void Canvas::TurnElements(bool upright) {
    _upright = upright;
    for (UprightLayout* element : gameObject().GetComponentsInChildren<UprightLayout>(true)) element->Apply(upright);
}
