#pragma once

#include <vector>

#include "engine/Engine.h"

class NavMeshSurface;

// Moves its object over the scene's navigation surface to a destination: it speeds up by
// `acceleration` to `speed`, follows the corners of the shortest path, and stops
// stoppingDistance short of the end. The object stands baseOffset above the surface.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8;
    float stoppingDistance = 0;
    float baseOffset = 0;
    Vec3 searchExtents{2, 4, 2};  // how far off the surface a destination may lie
    bool isStopped = false;       // holds the agent where it is, path kept

    static void Fields(FieldSet<NavMeshAgent>& f) {
        f.Field("speed", &NavMeshAgent::speed, {0, 1000});
        f.Field("acceleration", &NavMeshAgent::acceleration, {0, 10000});
        f.Field("stoppingDistance", &NavMeshAgent::stoppingDistance, {0, 1000});
        f.Field("baseOffset", &NavMeshAgent::baseOffset);
        f.Field("searchExtents", &NavMeshAgent::searchExtents);
        f.Field("isStopped", &NavMeshAgent::isStopped);
    }

    // Plans a path to the nearest point of the surface within searchExtents of target; false when
    // there is none (no surface, the point far off it), and the agent keeps what it was doing.
    bool SetDestination(Vec3 target);
    void ResetPath();
    // The point last asked for (the path ends at the surface's nearest point to it); where the
    // agent stands when nothing was asked.
    Vec3 destination() const;
    // Along the rest of the path; 0 without one.
    float remainingDistance() const;
    bool hasPath() const { return !_corners.empty(); }
    Vec3 velocity() const { return _velocity; }

    void Start() override;
    void Update() override;

private:
    const NavMeshSurface* Surface();
    Vec3 SurfacePosition() const { return transform().position() - Vec3::Up() * baseOffset; }

    Ref<NavMeshSurface> _surface;
    std::vector<Vec3> _corners;     // still to reach, on the surface
    std::vector<Vec3> _pathBuffer;  // what FindPath found last
    Vec3 _destination;
    bool _hasDestination = false;
    Vec3 _velocity;
    float _currentSpeed = 0;
};
