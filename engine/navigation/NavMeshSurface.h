#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuildSettings.h"

// Builds the scene's navigation surface when the scene loads, from the static geometry (solid
// box and mesh colliders without a rigid body) under `geometryRoot`, or the whole scene without
// one. Agents find the surface by type. A course loaded again shares the surface built the first
// time (NavMeshCache).
class NavMeshSurface : public Component {
public:
    NavMeshBuildSettings settings;
    Ref<Transform> geometryRoot;
    int layerMask = ~0;

    static void Fields(FieldSet<NavMeshSurface>& f) {
        f.Field("settings", &NavMeshSurface::settings);
        f.Field("geometryRoot", &NavMeshSurface::geometryRoot);
        f.Field("layerMask", &NavMeshSurface::layerMask);
    }

    // Builds again from the geometry as it stands (or reuses a surface built from the very same);
    // false (and an error in the log) if it fails.
    bool BuildNavMesh();
    const NavMesh* navMesh() const { return _mesh.get(); }

    // The static geometry as triangles wound for their outside (what BuildNavMesh builds from).
    void CollectGeometry(std::vector<Vec3>& vertices, std::vector<int>& triangles) const;

    void Awake() override;

private:
    std::unique_ptr<NavMesh> _mesh;
};
