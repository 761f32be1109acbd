#pragma once

#include <vector>

#include "engine/core/HostSystem.h"

class Host;
class ParticleSystem;

// A host's live particle systems: each enabled one is listed here (so the view finds them without
// searching the scene) and advanced once a frame with the frame's game time.
class ParticleSystems final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Renderers;

    explicit ParticleSystems(Host& /*host*/) {}

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    const std::vector<ParticleSystem*>& live() const { return _live; }
    // Specks alive in every system.
    int Count() const;

    void FrameUpdate(float dt) override;

private:
    std::vector<ParticleSystem*> _live;
};
