#pragma once

#include "engine/Engine.h"

// A free-flying camera: the mouse turns it, the movement axes fly it, F flies faster.
class cameraMove : public Component {
public:
    float mouseSensitivity = 1.5f;  // degrees per unit of mouse axis
    float cameraSpeed = 10;         // units/s
    float cameraBoostSpeed = 30;    // units/s, while F is held
    float cameraCurrentSpeed = 10;  // units/s, this frame's
    float X = 0;                    // accumulated yaw, degrees
    float Y = 0;                    // accumulated pitch, degrees

    static void Fields(FieldSet<cameraMove>& f) {
        f.Field("mouseSensitivity", &cameraMove::mouseSensitivity);
        f.Field("cameraSpeed", &cameraMove::cameraSpeed);
        f.Field("cameraBoostSpeed", &cameraMove::cameraBoostSpeed);
        f.Field("cameraCurrentSpeed", &cameraMove::cameraCurrentSpeed);
        f.Field("X", &cameraMove::X);
        f.Field("Y", &cameraMove::Y);
    }

    void Update() override;
};
