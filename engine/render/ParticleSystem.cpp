/*
 * Throws specks and moves them until their life runs out. Play goes through EmitAt, which gives
 * each speck random values, its direction from RandomDirection; Simulate then ages, moves and
 * erases them. SizeOf and ColorOf work out the look from age over life, so nothing drawn is
 * stored.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Host.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystems.h"

void ParticleSystem::Awake() { _particles.reserve(static_cast<size_t>(std::max(maxParticles, 1))); }

void ParticleSystem::OnEnable() { host().System<ParticleSystems>().Add(*this); }

void ParticleSystem::OnDisable() {
    host().System<ParticleSystems>().Remove(*this);
    _particles.clear();
}

void ParticleSystem::Play() { EmitAt(transform().position(), burstCount); }

Vec3 ParticleSystem::RandomDirection() const {
    // A direction too short to normalize falls back to straight up.
    const Vec3 axis = direction.SqrMagnitude() > 1e-8f ? direction.Normalized() : Vec3::Up();
    // A direction within the cone round +y, then turned onto the axis.
    const float cosMax = std::cos(spreadDegrees * Mathf::Deg2Rad);
    // Drawing the height evenly spreads directions evenly over the cone's cap instead of bunching
    // them at the axis; at 60 degrees it runs from 0.5 to 1.
    const float z = Random::Range(cosMax, 1.0f);
    const float turn = Random::Range(0.0f, 2 * Mathf::PI);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const Vec3 local{r * std::cos(turn), z, r * std::sin(turn)};
    return Quaternion::FromToRotation(Vec3::Up(), axis) * local;
}

void ParticleSystem::EmitAt(Vec3 position, int count) {
    const size_t capacity = static_cast<size_t>(std::max(maxParticles, 1));
    if (_particles.capacity() < capacity) _particles.reserve(capacity);
    // Live specks count against the limit: with 240 of 256 alive, a burst of 40 adds 16.
    for (int i = 0; i < count && _particles.size() < capacity; ++i) {
        Particle p;
        p.position = position;
        p.velocity = RandomDirection() * (speed * Random::Range(0.5f, 1.0f));
        p.color = colors.empty() ? Color::White()
                                 : colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))];
        p.life = lifetime * Random::Range(0.7f, 1.0f);
        p.spin = Random::Range(0.0f, 2 * Mathf::PI);
        _particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Held at zero because a large step would otherwise reverse the speck: drag 50 over 0.1 s
    // gives 1 - 5 = -4.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity = p.velocity * keep;
        p.position += p.velocity * dt;
        p.spin += dt * 3;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.life; });
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return Mathf::Lerp(startSize, endSize, Mathf::Clamp01(p.age / p.life));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = p.color;
    // Full until the last third of its life, then gone.
    const float left = 1 - p.age / p.life;
    // With a fifth of its life left, a speck keeps 0.6 of its alpha.
    c.a *= Mathf::Clamp01(left * 3);
    return c;
}
