#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vec2.h"
#include "engine/data/FieldSet.h"

// The root of a user-interface tree. A world canvas is laid out by its own RectTransform and
// placed by its Transform (name labels over characters). A screen canvas covers the window: the
// view scales it uniformly, as a canvas scaler does, so nothing stretches; its rectangle, the one
// its children anchor to, is the window's size in canvas units. Expand (the default) keeps the
// whole reference resolution in view, growing the canvas along the window's longer side; held
// upright, the reference turns with the window, so a phone held upright sees the layout at the
// same size as one held sideways. Match Width Or Height scales by the width (0), the height (1)
// or between; Shrink fills the window with the reference, cutting the canvas along one side.
// Without a window (headless) a screen canvas spans its reference resolution.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class MatchMode { MatchWidthOrHeight, Expand, Shrink };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{1920, 1080};
    int sortingOrder = 0;  // higher canvases are drawn over lower ones
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    MatchMode screenMatchMode = MatchMode::Expand;
    float matchWidthOrHeight = 0;
    bool turnUpright = true;  // the reference turns when the window is taller than wide

    // Lays the canvas out for a window of this many pixels; returns pixels per canvas unit.
    float Fit(int width, int height);
    // The canvas's rectangle size in canvas units: the window's, once fitted; the reference before.
    Vec2 size() const;
    float scaleFactor() const { return RootCanvas()._scale; }
    // The outermost canvas this one sits in (itself when it is the root): it sets the size.
    const Canvas& RootCanvas() const;
    // Laid out for a window taller than wide: elements with an UprightLayout are in their upright places.
    bool upright() const { return RootCanvas()._upright; }

    static void Fields(FieldSet<Canvas>& f) {
        f.Enum("renderMode", &Canvas::renderMode,
               {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                {"WorldSpace", RenderMode::WorldSpace}});
        f.Field("referenceResolution", &Canvas::referenceResolution);
        f.Field("sortingOrder", &Canvas::sortingOrder);
        f.Enum("uiScaleMode", &Canvas::uiScaleMode,
               {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
        f.Enum("screenMatchMode", &Canvas::screenMatchMode,
               {{"MatchWidthOrHeight", MatchMode::MatchWidthOrHeight},
                {"Expand", MatchMode::Expand},
                {"Shrink", MatchMode::Shrink}});
        f.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, {0, 1});
        f.Field("turnUpright", &Canvas::turnUpright);
    }

    // Known to the view from waking to destruction (UiRegistry).
    void Awake() override;
    void OnDestroy() override;

private:
    void TurnElements(bool upright);

    bool _fitted = false;
    bool _upright = false;
    Vec2 _size;
    float _scale = 1;
};
