#pragma once

#include <string>

#include "engine/data/FieldSet.h"
#include "engine/render/Renderer.h"

// Draws a fixed mesh from the content's mesh catalogue.
class MeshRenderer : public Renderer {
public:
    std::string mesh;

    static void Fields(FieldSet<MeshRenderer>& f) {
        RendererFields(f);
        f.Field("mesh", &MeshRenderer::mesh);
    }
};
