/*
 * Plans a path over the scene's surface and walks the object along it frame by frame.
 * SetDestination fills _corners with the points still to reach, and Update uses them up from the
 * front until the remaining length is within stoppingDistance. Planning and walking work on
 * SurfacePosition, with baseOffset taken off, and Update adds it back when it writes the
 * transform.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <algorithm>

#include "engine/navigation/NavMeshSurface.h"

void NavMeshAgent::Start() { Surface(); }

const NavMeshSurface* NavMeshAgent::Surface() {
    if (!_surface) _surface = FindObjectOfType<NavMeshSurface>();
    return _surface.Get();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    const NavMeshSurface* surface = Surface();
    const NavMesh* mesh = surface ? surface->navMesh() : nullptr;
    if (!mesh) return false;
    Vec3 end;
    if (!mesh->SamplePosition(target, searchExtents, end)) return false;
    // Both buffers keep their room, so a bot planning again mid-race allocates nothing.
    _pathBuffer.clear();
    // FindPath clears its output first, so planning into _pathBuffer leaves the current _corners
    // intact on failure.
    if (!mesh->FindPath(SurfacePosition(), end, searchExtents, _pathBuffer)) return false;
    // The first corner is where the agent stands.
    _corners.assign(_pathBuffer.begin() + (_pathBuffer.empty() ? 0 : 1), _pathBuffer.end());
    if (_corners.empty()) _corners.push_back(end);
    // What was asked for: the path may end short of it, where the surface ends.
    _destination = target;
    _hasDestination = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    _corners.clear();
    _hasDestination = false;
    _velocity = Vec3::Zero();
    _currentSpeed = 0;
}

Vec3 NavMeshAgent::destination() const {
    if (!_hasDestination) return transform().position();
    return _destination;
}

float NavMeshAgent::remainingDistance() const {
    if (_corners.empty()) return 0;
    float distance = Vec3::Distance(SurfacePosition(), _corners.front());
    for (size_t i = 1; i < _corners.size(); ++i) distance += Vec3::Distance(_corners[i - 1], _corners[i]);
    return distance;
}

void NavMeshAgent::Update() {
    const float dt = Time::deltaTime();
    if (_corners.empty() || isStopped || dt <= 0) {
        // The object halts at once and only the stored speed runs down: from 3.5, after 0.25 s at
        // 8, a resumed agent starts from 1.5.
        _currentSpeed = std::max(0.0f, _currentSpeed - acceleration * dt);
        _velocity = Vec3::Zero();
        return;
    }
    const float remaining = remainingDistance();
    if (remaining <= stoppingDistance) {
        _corners.clear();
        _currentSpeed = 0;
        _velocity = Vec3::Zero();
        return;
    }
    _currentSpeed = std::min(speed, _currentSpeed + acceleration * dt);
    // The cap keeps a fast frame from overshooting the stopping point.
    float step = std::min(_currentSpeed * dt, remaining - stoppingDistance);
    Vec3 at = SurfacePosition();
    const Vec3 from = at;
    // One step may pass several corners: with 0.5 to go and a corner 0.2 away, the other 0.3 is
    // spent towards the next.
    while (step > 0 && !_corners.empty()) {
        const float toCorner = Vec3::Distance(at, _corners.front());
        if (toCorner <= step) {
            at = _corners.front();
            step -= toCorner;
            _corners.erase(_corners.begin());
        } else {
            at = Vec3::MoveTowards(at, _corners.front(), step);
            step = 0;
        }
    }
    _velocity = (at - from) / dt;
    transform().SetPosition(at + Vec3::Up() * baseOffset);
}
