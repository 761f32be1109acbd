#pragma once

#include "engine/Engine.h"

// One half of a breakable tile. Its animation's clip events call Part (the half slides apart
// and tips over) and Drop (it falls away); the halves are only looks, they carry no collider.
class HexHalf : public Component {
public:
    Vec3 partOffset{0.6f, 0, 0};  // local: how far the half moves apart
    Vec3 tipAngles{0, 0, 25};     // local Euler angles it tips to while parting
    float partTime = 0.4f;
    float dropDistance = 12;
    float dropTime = 1.2f;

    static void Fields(FieldSet<HexHalf>& f) {
        f.Field("partOffset", &HexHalf::partOffset);
        f.Field("tipAngles", &HexHalf::tipAngles);
        f.Field("partTime", &HexHalf::partTime, {0, 10});
        f.Field("dropDistance", &HexHalf::dropDistance, {0, 100});
        f.Field("dropTime", &HexHalf::dropTime, {0, 10});
        f.Method("Part", &HexHalf::Part);
        f.Method("Drop", &HexHalf::Drop);
    }

    void Part();
    void Drop();
};
