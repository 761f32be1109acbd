#pragma once

#include "engine/Engine.h"

// A booster item on the course: a trigger volume tagged "Booster". The bar holds 1 point, so one
// item fills it; an item gives its points once.
class PowerBooster : public Component {
public:
    float valueOfBooster = 1;
    bool wasPickedUp = false;

    // 0 once the item has been taken.
    float GetValueOfBooster() const { return wasPickedUp ? 0.0f : valueOfBooster; }
    bool WasPickedUp() const { return wasPickedUp; }
    void SetWasPickedUp(bool picked) { wasPickedUp = picked; }

    static void Fields(FieldSet<PowerBooster>& f) {
        f.Field("valueOfBooster", &PowerBooster::valueOfBooster, {1, 100});
        f.Field("wasPickedUp", &PowerBooster::wasPickedUp);
    }
};
