#pragma once

#include <memory>
#include <vector>

#include "engine/core/HostSystem.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/RotationTween.h"
#include "engine/tween/Sequence.h"

class Transform;

// The host's running tweens, advanced once a frame (after Update) by the frame's scaled game
// time, so a time scale of 0 holds them. Finished, killed and orphaned tweens are dropped.
class Tweener : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Tween;
    explicit Tweener(Host& /*host*/) {}

    // The current host's tweener.
    static Tweener& Current();

    // Starts a tween on the next frame's advance; the handle may be kept to kill it.
    template <typename T>
    std::shared_ptr<T> Play(std::shared_ptr<T> tween) {
        _tweens.push_back(tween);
        return tween;
    }
    std::shared_ptr<PathTween> Path(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type,
                                    bool closed);
    std::shared_ptr<RotationTween> Rotate(Transform& target, Vec3 eulerDegrees, float duration);
    std::shared_ptr<Sequence> NewSequence();

    size_t runningCount() const { return _tweens.size(); }

    void FrameUpdate(float dt) override;

private:
    std::vector<std::shared_ptr<Tween>> _tweens;
};
