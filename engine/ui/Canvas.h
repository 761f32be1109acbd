#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vec2.h"
#include "engine/data/FieldSet.h"

// The root of a user-interface tree. A screen canvas spans its reference resolution and the
// window view scales it to the window; a world canvas is laid out by its own RectTransform and
// placed by its Transform (name labels over characters).
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{1920, 1080};
    int sortingOrder = 0;  // higher canvases are drawn over lower ones

    static void Fields(FieldSet<Canvas>& f) {
        f.Enum("renderMode", &Canvas::renderMode,
               {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                {"WorldSpace", RenderMode::WorldSpace}});
        f.Field("referenceResolution", &Canvas::referenceResolution);
        f.Field("sortingOrder", &Canvas::sortingOrder);
    }
};
