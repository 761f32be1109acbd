#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/PathType.h"

// Follows a closed path from where it stands through its waypoints and back, one trip every
// timeForOneMovingCycle seconds for ever, and optionally keeps turning by `rotation` every
// timeForOneRotation seconds.
class DOT_Movement : public Component {
public:
    float startDelay = 0;
    float timeForOneMovingCycle = 1;
    float timeForOneRotation = 1;
    Ease movementEase = Ease::Linear;
    Ease rotationEase = Ease::Linear;
    bool reverseRotation = false;
    bool allowRotation = false;
    PathType pathType = PathType::Linear;
    std::vector<Vec3> waypoints;  // world positions
    Vec3 rotation{0, 180, 0};     // Euler angles reached by one rotation step

    static void Fields(FieldSet<DOT_Movement>& f);

    void Start() override;

private:
    Routine Run();
};
