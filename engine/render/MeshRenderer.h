#pragma once

#include "engine/data/FieldSet.h"
#include "engine/render/Renderer.h"

// Draws one of the built-in meshes (the window view generates each once). All but Plane fit the
// unit box round the object's origin, so the object's scale is the mesh's size:
//   Cube 1 × 1 × 1; Sphere 1 across; Capsule 1 tall along y, 0.5 across; Cylinder 1 tall, 1 across;
//   Plane 1 × 1 facing up; HexPrism 1 tall, corners 0.5 from the axis; Ramp a wedge rising from
//   0 at +z to 1 at -z (the way the courses run).
class MeshRenderer : public Renderer {
public:
    enum class Mesh { Cube, Sphere, Capsule, Cylinder, Plane, HexPrism, Ramp };

    Mesh mesh = Mesh::Cube;

    static void Fields(FieldSet<MeshRenderer>& f) {
        RendererFields(f);
        f.Enum("mesh", &MeshRenderer::mesh,
               {{"Cube", Mesh::Cube},
                {"Sphere", Mesh::Sphere},
                {"Capsule", Mesh::Capsule},
                {"Cylinder", Mesh::Cylinder},
                {"Plane", Mesh::Plane},
                {"HexPrism", Mesh::HexPrism},
                {"Ramp", Mesh::Ramp}});
    }

    // Join and leave the view's list (RendererRegistry).
    void OnEnable() override;
    void OnDisable() override;
};
