#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vec3.h"
#include "engine/data/FieldSet.h"

// Short-lived coloured specks (confetti, dust, a puff) set up by content and drawn by the window
// view as camera-facing quads. A burst is thrown from a point; each speck flies out at a random
// direction within the cone round `direction`, falls with `gravity`, shrinks or grows from
// startSize to endSize and fades out over its life. The pool is made once, at maxParticles: a
// burst past it reuses nothing and drops the extra specks, so a running system never allocates.
class ParticleSystem : public Component {
public:
    enum class Shape { Disc, Square };

    int maxParticles = 256;
    int burstCount = 40;       // specks thrown by Play()
    float lifetime = 1.2f;     // seconds, each speck lives between 0.7 and 1 of it
    float speed = 4;           // units/s at the throw, each between 0.5 and 1 of it
    Vec3 direction{0, 1, 0};   // the cone's axis, world space
    float spreadDegrees = 60;  // the cone's half angle
    float gravity = 9.81f;     // units/s² down
    float drag = 0;            // share of the speed lost per second
    float startSize = 0.15f;   // metres across
    float endSize = 0.15f;
    std::vector<Color> colors{Color::White()};  // each speck takes one at random
    Shape shape = Shape::Disc;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float age = 0;
        float life = 1;
        float spin = 0;  // for squares: a turn in the view, radians
    };

    // Throws burstCount specks from the object's position, or `count` from a point.
    void Play();
    void EmitAt(Vec3 position, int count);
    void Clear() { _particles.clear(); }
    // Advances every speck by dt seconds of game time (the host's particle system calls it).
    void Simulate(float dt);

    const std::vector<Particle>& particles() const { return _particles; }
    // A speck's size and colour as drawn now.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    static void Fields(FieldSet<ParticleSystem>& f) {
        f.Field("maxParticles", &ParticleSystem::maxParticles, {1, 20000});
        f.Field("burstCount", &ParticleSystem::burstCount, {0, 20000});
        f.Field("lifetime", &ParticleSystem::lifetime, {0.01f, 60});
        f.Field("speed", &ParticleSystem::speed, {0, 200});
        f.Field("direction", &ParticleSystem::direction);
        f.Field("spreadDegrees", &ParticleSystem::spreadDegrees, {0, 180});
        f.Field("gravity", &ParticleSystem::gravity, {-100, 100});
        f.Field("drag", &ParticleSystem::drag, {0, 50});
        f.Field("startSize", &ParticleSystem::startSize, {0, 50});
        f.Field("endSize", &ParticleSystem::endSize, {0, 50});
        f.Field("colors", &ParticleSystem::colors);
        f.Enum("shape", &ParticleSystem::shape, {{"Disc", Shape::Disc}, {"Square", Shape::Square}});
        f.Method("Play", &ParticleSystem::Play);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 RandomDirection() const;
    std::vector<Particle> _particles;
};
