#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/data/FieldSet.h"
#include "engine/ui/RectTransform.h"

// The on-screen stick. A pointer pressed on the background and dragged gives a value in the
// unit circle: the offset from the background's centre over its half-size. Values below deadZone
// read as zero. The handle is drawn at value × half-size × handleRange. With an area, a thumb may
// touch down anywhere in it: the background comes to the touch (kept inside the area) and the
// value is the drag from where the thumb came down; on release it goes back. While the input source
// holds the joysticks at a value (keys, scripted input), that value is read instead and the
// handle shows it, so the knob follows the keys.
class Joystick : public Component {
public:
    enum class AxisOptions { Both, Horizontal, Vertical };

    float handleRange = 1;
    float deadZone = 0;
    AxisOptions axisOptions = AxisOptions::Both;
    Ref<RectTransform> background;  // this object's rectangle when empty
    Ref<RectTransform> handle;
    Ref<RectTransform> area;  // where a thumb may touch down; empty: only on the background

    // Each in -1..1.
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    Vec2 Direction() const;

    // The pointer on the widget, in canvas coordinates (the window view calls these).
    void OnPointerDown(Vec2 canvasPoint);
    void OnDrag(Vec2 canvasPoint);
    void OnPointerUp();

    void LateUpdate() override;

    static void Fields(FieldSet<Joystick>& f) {
        f.Field("handleRange", &Joystick::handleRange, {0, 10});
        f.Field("deadZone", &Joystick::deadZone, {0, 1});
        f.Enum("axisOptions", &Joystick::axisOptions,
               {{"Both", AxisOptions::Both},
                {"Horizontal", AxisOptions::Horizontal},
                {"Vertical", AxisOptions::Vertical}});
        f.Field("background", &Joystick::background);
        f.Field("handle", &Joystick::handle);
        f.Field("area", &Joystick::area);
    }

private:
    RectTransform& Background();
    void ComeToTheTouch(Vec2 canvasPoint);
    void MoveHandle(Vec2 radius);
    Vec2 Radius();

    Vec2 _input;
    bool _showedHeld = false;
    bool _floating = false;  // the background moved to a touch in the area
    Vec2 _origin;            // where that touch came down, in canvas coordinates
    Vec2 _restPosition;      // the background's anchored position before it moved
};
