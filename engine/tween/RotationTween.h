#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

// Turns a transform's world rotation from where it stands when the tween first plays to a
// rotation, the shortest way. Incremental loops add the same turn again each loop.
class RotationTween : public Tween {
public:
    RotationTween(Transform& target, Quaternion to, float duration);
    RotationTween(Transform& target, Vec3 eulerDegrees, float duration)
        : RotationTween(target, Quaternion::Euler(eulerDegrees), duration) {}

    bool TargetAlive() const override { return static_cast<bool>(_target); }

protected:
    void Begin() override;
    void Apply(float easedFraction, int increments) override;

private:
    Ref<Transform> _target;
    Quaternion _from;
    Quaternion _to;
    Quaternion _change;  // _to == _change * _from, taken the short way
    Quaternion _base;    // where the loop after _baseIncrements changes starts
    int _baseIncrements = 0;
};
