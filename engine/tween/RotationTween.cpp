#include "engine/tween/RotationTween.h"

RotationTween::RotationTween(Transform& target, Quaternion to, float duration)
    : Tween(duration), _target(target), _to(to.Normalized()) {}

void RotationTween::Begin() {
    _from = _target->rotation();
    // The short way: q and -q are the same end, and the one nearer the start turns less.
    if (Quaternion::Dot(_from, _to) < 0) _to = {-_to.x, -_to.y, -_to.z, -_to.w};
    _change = (_to * Quaternion::Inverse(_from)).Normalized();
    _base = _from;
    _baseIncrements = 0;
}

void RotationTween::Apply(float easedFraction, int increments) {
    Transform* target = _target.Get();
    if (!target) return;
    // Endless loops only count up, so the start of the loop is kept and moved on.
    if (increments < _baseIncrements) {
        _base = _from;
        _baseIncrements = 0;
    }
    for (; _baseIncrements < increments; ++_baseIncrements) _base = (_change * _base).Normalized();
    const Quaternion base = _base;
    const Quaternion step = Quaternion::SlerpUnclamped(Quaternion::Identity(), _change, easedFraction);
    target->SetRotation((step * base).Normalized());
}
