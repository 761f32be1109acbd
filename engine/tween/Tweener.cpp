/*
 * Starts tweens for the current host and advances them each frame. The factory methods all go
 * through Play, which only queues the tween.
 */
#include "engine/tween/Tweener.h"

#include <algorithm>

#include "engine/core/Host.h"

Tweener& Tweener::Current() { return Host::Current().System<Tweener>(); }

std::shared_ptr<PathTween> Tweener::Path(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type,
                                         bool closed) {
    return Play(std::make_shared<PathTween>(target, std::move(waypoints), duration, type, closed));
}

std::shared_ptr<RotationTween> Tweener::Rotate(Transform& target, Vec3 eulerDegrees, float duration) {
    return Play(std::make_shared<RotationTween>(target, eulerDegrees, duration));
}

std::shared_ptr<Sequence> Tweener::NewSequence() { return Play(std::make_shared<Sequence>()); }

void Tweener::FrameUpdate(float dt) {
    // Tweens started while these run join the next frame.
    const size_t count = _tweens.size();
    // Indexing survives a Play from inside Advance, which may reallocate the vector. Erasing waits
    // until after the loop so that no index shifts.
    for (size_t i = 0; i < count; ++i) {
        if (_tweens[i]) _tweens[i]->Advance(dt);
    }
    std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !t || t->done(); });
}
