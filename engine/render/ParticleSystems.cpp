/*
 * Steps the enabled particle systems each frame through plain pointers it does not own.
 */
#include "engine/render/ParticleSystems.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"

void ParticleSystems::Add(ParticleSystem& system) {
    // A system listed twice would be simulated twice a frame.
    if (std::find(_live.begin(), _live.end(), &system) == _live.end()) _live.push_back(&system);
}

void ParticleSystems::Remove(ParticleSystem& system) { std::erase(_live, &system); }

int ParticleSystems::Count() const {
    size_t n = 0;
    for (const ParticleSystem* s : _live) n += s->particles().size();
    return static_cast<int>(n);
}

void ParticleSystems::FrameUpdate(float dt) {
    for (ParticleSystem* s : _live) s->Simulate(dt);
}
