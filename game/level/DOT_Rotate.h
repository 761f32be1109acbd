#pragma once

#include "engine/Engine.h"
#include "engine/tween/Ease.h"

// Swings for ever between the orientations -angle and +angle, one swing every `duration` seconds.
class DOT_Rotate : public Component {
public:
    float startDelay = 0;
    float duration = 4;
    Vec3 angle;  // Euler angles of the +end
    Ease ease = Ease::Linear;

    static void Fields(FieldSet<DOT_Rotate>& f);

    void Start() override;

private:
    Routine Run();
};
