/*
 * Emits bursts into one particle system, steps frames through a host and reads the particles back.
 * The fixture gives each test its own host, a scope on it and an enabled system, whose public
 * fields a test sets before it emits. The count in the host's ParticleSystems is checked against
 * the same system.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystems.h"

namespace {

class Particles : public ::testing::Test {
protected:
    // The order of these members matters: the scope and the system are both built from the host
    // declared above them.
    Host host;
    Host::Scope scope{host};
    ParticleSystem& system = host.CreateGameObject("Dust").AddComponent<ParticleSystem>();
};

TEST_F(Particles, ABurstFliesOutFallsFadesAndIsGoneWithinItsLifetime) {
    system.lifetime = 1;
    system.speed = 4;
    system.direction = {0, 1, 0};
    system.spreadDegrees = 30;
    system.startSize = 0.2f;
    system.endSize = 1;
    system.EmitAt({0, 1, 0}, 30);
    ASSERT_EQ(system.particles().size(), 30u);
    EXPECT_EQ(host.System<ParticleSystems>().Count(), 30) << "the enabled system is listed for the view";

    host.Frames(12, 1.0f / 60);  // 0.2 s
    for (const auto& p : system.particles()) {
        EXPECT_GT(p.position.y, 1.1f) << "thrown up within the cone";
        // A particle starts 1 from the origin and at speed 4 covers at most 0.8 in 0.2 s, hence
        // 1.8 plus 0.01 of slack.
        EXPECT_LT(p.position.Magnitude(), 1 + 4 * 0.2f + 0.01f);
        EXPECT_GT(system.SizeOf(p), 0.2f);
        EXPECT_FLOAT_EQ(system.ColorOf(p).a, 1) << "full until the last third of its life";
    }
    // With the 0.2 s already run this makes 1.25 s, past the lifetime of 1.
    host.Run(1.05f, 1.0f / 60);
    EXPECT_TRUE(system.particles().empty());
}

TEST_F(Particles, ThePoolIsMadeOnceAndABurstPastItDropsTheRest) {
    system.maxParticles = 50;
    system.EmitAt({}, 10);
    const auto* storage = system.particles().data();
    const size_t capacity = system.particles().capacity();
    // Ten are alive, so 40 of these 200 fit under the limit of 50.
    system.EmitAt({}, 200);
    EXPECT_EQ(system.particles().size(), 50u);
    host.Run(0.5f, 1.0f / 60);
    system.EmitAt({}, 30);
    EXPECT_EQ(system.particles().data(), storage) << "no new storage while running";
    EXPECT_EQ(system.particles().capacity(), capacity);
}

TEST_F(Particles, AStoppedGameHoldsThemAndASwitchedOffSystemIsGone) {
    system.EmitAt({}, 5);
    Time::SetTimeScale(0);
    // At time scale 0 the particles do not age, however many frames run.
    host.Run(5, 1.0f / 60);
    EXPECT_EQ(system.particles().size(), 5u);
    Time::SetTimeScale(1);
    system.gameObject().SetActive(false);
    EXPECT_TRUE(system.particles().empty());
    EXPECT_EQ(host.System<ParticleSystems>().Count(), 0);
}

}  // namespace
