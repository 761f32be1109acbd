#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/window/GpuMesh.h"
#include "engine/window/MeshData.h"

// Bakes geometry that stays still into one mesh per material, so a course's floors, walls and
// rails cost a few draw calls. A renderer joins once it has kept its placement for a few frames;
// one that ever moves (a spinning bar, a shuttling block) leaves for good and is drawn on its own.
// A batch is rebuilt when a member moves, goes or changes material.
class StaticBatcher {
public:
    static constexpr int kSettleFrames = 10;

    struct Candidate {
        MeshRenderer* renderer;
        const MeshData* mesh;
        glm::mat4 model;
        glm::vec3 scale;
        std::shared_ptr<Material> material;
    };
    struct Batch {
        std::shared_ptr<Material> material;
        GpuMesh mesh;
        int members = 0;
    };

    // This frame's renderers in; the ones to draw on their own out (indices into `all`).
    void Update(const std::vector<Candidate>& all, std::vector<size_t>& loose);
    const std::vector<std::unique_ptr<Batch>>& batches() const { return _batches; }
    int members() const { return _members; }
    int rebuilds() const { return _rebuilds; }

private:
    struct Tracked {
        Ref<MeshRenderer> ref;
        glm::mat4 model{1};
        std::shared_ptr<Material> material;
        int stillFrames = 0;
        bool moved = false;
        bool inBatch = false;
        bool seen = false;
    };

    void Rebuild(const std::vector<Candidate>& all);

    std::unordered_map<MeshRenderer*, Tracked> _tracked;
    std::vector<std::unique_ptr<Batch>> _batches;
    int _members = 0;
    int _rebuilds = 0;
};
