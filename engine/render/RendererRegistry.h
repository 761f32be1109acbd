#pragma once

#include <vector>

#include "engine/core/HostSystem.h"

class Host;
class MeshRenderer;
class SkinnedMeshRenderer;

// The renderers the view draws: each joins when it is enabled (its object active) and leaves when
// it is disabled or destroyed, so the view is told what there is rather than searching the scene.
// Each list keeps the order its renderers were enabled in.
class RendererRegistry final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Renderers;
    explicit RendererRegistry(Host&) {}

    const std::vector<MeshRenderer*>& meshRenderers() const { return _meshes; }
    const std::vector<SkinnedMeshRenderer*>& skinnedRenderers() const { return _skinned; }

    void Add(MeshRenderer& renderer) { _meshes.push_back(&renderer); }
    void Remove(MeshRenderer& renderer);
    void Add(SkinnedMeshRenderer& renderer) { _skinned.push_back(&renderer); }
    void Remove(SkinnedMeshRenderer& renderer);

private:
    std::vector<MeshRenderer*> _meshes;
    std::vector<SkinnedMeshRenderer*> _skinned;
};
