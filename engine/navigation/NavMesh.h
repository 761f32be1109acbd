#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Vec3.h"
#include "engine/navigation/NavMeshBuildSettings.h"

class dtNavMesh;
class dtNavMeshQuery;

// A navigation surface: the walkable part of some triangles, as polygons an agent can plan a
// path over (Recast builds it, Detour answers the queries). A triangle's up side is the one from
// which a, b, c turn as Cross(b - a, c - a) points; only faces turned up by at most agentSlope are
// walked on. The built surface is immutable and may be shared (NavMeshCache keeps one per course);
// each NavMesh has a path search of its own over it.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // vertices and index triples; an error says what failed (nothing walkable is one).
    static Result<std::unique_ptr<NavMesh>> Build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                                                  const NavMeshBuildSettings& settings);
    // Another NavMesh over the same built surface, with a path search of its own.
    Result<std::unique_ptr<NavMesh>> Share() const;
    bool SharesSurfaceWith(const NavMesh& other) const { return _mesh && _mesh == other._mesh; }

    // The nearest point of the surface within `extents` (half sizes of a box round point).
    bool SamplePosition(Vec3 point, Vec3 extents, Vec3& nearest) const;
    // The corners of the straight path from start to end, both on the surface, start first; an
    // end that cannot be reached gives the path to the nearest reachable point.
    bool FindPath(Vec3 start, Vec3 end, Vec3 extents, std::vector<Vec3>& corners) const;

    int polygonCount() const;
    const NavMeshBuildSettings& settings() const { return _settings; }

private:
    NavMeshBuildSettings _settings;
    // Nothing changes the surface once built: searches on it only read it.
    std::shared_ptr<const dtNavMesh> _mesh;
    dtNavMeshQuery* _query = nullptr;

    static Result<std::unique_ptr<NavMesh>> Over(std::shared_ptr<const dtNavMesh> mesh, const NavMeshBuildSettings& s);
};
