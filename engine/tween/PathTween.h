#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/PathType.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPath.h"

// Moves a transform's world position along a path that starts where the transform stands when
// the tween first plays and runs through `waypoints` (back to the start when closed).
class PathTween : public Tween {
public:
    PathTween(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type, bool closed,
              int subdivisions = TweenPath::kDefaultSubdivisions);

    bool TargetAlive() const override { return static_cast<bool>(_target); }
    // Known once the tween has played (it starts where the target stands then).
    const TweenPath* path() const { return _path.get(); }

protected:
    void Begin() override;
    void Apply(float easedFraction, int increments) override;

private:
    Ref<Transform> _target;
    std::vector<Vec3> _waypoints;
    PathType _type;
    bool _closed;
    int _subdivisions;
    std::unique_ptr<TweenPath> _path;
};
