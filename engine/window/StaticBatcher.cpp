/*
 * Sorts each frame's renderers into baked batches and ones drawn singly. Update compares every
 * candidate with what it remembered from the last frame and notes whether the batches are out of
 * date; if so, Rebuild bakes all of them again. The loose list is filled last, since Rebuild
 * decides who is in a batch.
 */
#include "engine/window/StaticBatcher.h"

#include <map>

void StaticBatcher::Update(const std::vector<Candidate>& all, std::vector<size_t>& loose) {
    bool dirty = false;
    // Entries still unseen after the candidate loop are no longer in the frame's list and are
    // dropped below.
    for (auto& [renderer, tracked] : _tracked) tracked.seen = false;
    for (const Candidate& c : all) {
        auto [it, added] = _tracked.try_emplace(c.renderer);
        Tracked& t = it->second;
        // A new object at a freed address is a new renderer.
        if (!added && t.ref.Get() != c.renderer) {
            if (t.inBatch) dirty = true;
            t = Tracked{};
            added = true;
        }
        t.seen = true;
        if (added) {
            t.ref = c.renderer;
            t.model = c.model;
            t.material = c.material;
            continue;
        }
        if (t.model != c.model) {
            t.model = c.model;
            t.moved = true;
            t.stillFrames = 0;
            if (t.inBatch) dirty = true;
        } else {
            ++t.stillFrames;
        }
        if (t.material != c.material) {
            t.material = c.material;
            if (t.inBatch) dirty = true;
        }
        // First sight leaves stillFrames at 0, so a renderer that keeps its placement settles on
        // its eleventh frame. Joining a batch ends this condition, so it does not ask for a
        // rebuild again.
        if (!t.moved && !t.inBatch && t.stillFrames >= kSettleFrames) dirty = true;
    }
    for (auto it = _tracked.begin(); it != _tracked.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        if (it->second.inBatch) dirty = true;
        it = _tracked.erase(it);
    }
    if (dirty) Rebuild(all);

    loose.clear();
    for (size_t i = 0; i < all.size(); ++i)
        if (!_tracked[all[i].renderer].inBatch) loose.push_back(i);
}

void StaticBatcher::Rebuild(const std::vector<Candidate>& all) {
    ++_rebuilds;
    // Keyed by raw pointer, with the shared_ptr beside it so the finished batch shares ownership
    // of its material.
    std::map<Material*, std::pair<std::shared_ptr<Material>, MeshData>> groups;
    std::map<Material*, int> counts;
    _members = 0;
    for (const Candidate& c : all) {
        Tracked& t = _tracked[c.renderer];
        t.inBatch = !t.moved && t.stillFrames >= kSettleFrames;
        if (!t.inBatch) continue;
        auto& [material, data] = groups[c.material.get()];
        material = c.material;
        data.Append(*c.mesh, c.model, c.scale);
        ++counts[c.material.get()];
        ++_members;
    }
    _batches.clear();
    for (auto& [key, group] : groups) {
        auto batch = std::make_unique<Batch>();
        batch->material = group.first;
        batch->mesh.Upload(group.second);
        batch->members = counts[key];
        _batches.push_back(std::move(batch));
    }
}
