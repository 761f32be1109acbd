#pragma once

#include <string>

#include "engine/data/FieldSet.h"
#include "engine/render/Renderer.h"

// Draws a mesh bent by the object's animated skeleton (characters' skins).
class SkinnedMeshRenderer : public Renderer {
public:
    std::string mesh;

    static void Fields(FieldSet<SkinnedMeshRenderer>& f) {
        RendererFields(f);
        f.Field("mesh", &SkinnedMeshRenderer::mesh);
    }

    // Join and leave the view's list (RendererRegistry).
    void OnEnable() override;
    void OnDisable() override;
};
