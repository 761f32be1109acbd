/*
 * Moves a transform along a path built when the tween begins, since the path starts from the
 * target's position at that moment. Until Begin has run, Apply writes nothing.
 */
#include "engine/tween/PathTween.h"

PathTween::PathTween(Transform& target, std::vector<Vec3> waypoints, float duration, PathType type, bool closed,
                     int subdivisions)
    : Tween(duration),
      _target(target),
      _waypoints(std::move(waypoints)),
      _type(type),
      _closed(closed),
      _subdivisions(subdivisions) {}

void PathTween::Begin() {
    std::vector<Vec3> points;
    points.reserve(_waypoints.size() + 1);
    points.push_back(_target->position());
    points.insert(points.end(), _waypoints.begin(), _waypoints.end());
    _path = std::make_unique<TweenPath>(_type, std::move(points), _closed, _subdivisions);
}

void PathTween::Apply(float easedFraction, int increments) {
    Transform* target = _target.Get();
    if (!target || !_path) return;
    // An open path played incrementally carries on from where the last loop ended.
    const Vec3 offset = (_path->end() - _path->start()) * static_cast<float>(increments);
    // With a start-to-end change of (4, 0, 0) and two increments, every point shifts by (8, 0, 0).
    target->SetPosition(_path->PointAt(easedFraction) + offset);
}
