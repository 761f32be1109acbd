// One physics step of a course-sized scene: 20 capsule runners over 300 static floor tiles, with
// 30 blocks that code slides across the course. The host's step (sync, queued pushes, Bullet's
// step, write-back, drag, contact notifications) is measured next to the same bodies stepped in
// bare Bullet, in the same run. Compare the medians:
//   physics_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kTilesX = 15, kTilesZ = 20;  // 300 tiles of 2 x 2
constexpr int kRunners = 20;
constexpr int kBlocks = 30;
constexpr float kTile = 2;

// Lays the tiles out row by row, centred on the origin. Tile 0 is at x = (0 - 7.5 + 0.5) * 2 =
// -14, z = (0 - 10 + 0.5) * 2 = -19, and tile 299 is at 14, 19. The division must be in floats: 15
// / 2 in integers would shift the floor by one unit. At y = -0.5, a tile 1 high has its top at 0.
Vec3 TilePosition(int i) {
    int x = i % kTilesX, z = i / kTilesX;
    return {(static_cast<float>(x) - kTilesX / 2.0f + 0.5f) * kTile, -0.5f,
            (static_cast<float>(z) - kTilesZ / 2.0f + 0.5f) * kTile};
}

// Runners start on a ring and run round it; blocks slide to and fro across their paths.
Vec3 RunnerStart(int i) {
    // Neighbours are 18 degrees apart; runner 5 is at a quarter turn and starts at about (0, 0.05,
    // 10).
    float a = 2 * Mathf::PI * static_cast<float>(i) / kRunners;
    return {10 * std::cos(a), 0.05f, 10 * std::sin(a)};
}
// Gives 6 units a second at right angles to the line from the origin, whatever the distance: at
// (10, 0, 0) the result is (0, 0, 6). The direction depends on the position, so it has to be asked
// for again every step. Height is ignored.
Vec3 RunnerVelocity(Vec3 position) {
    Vec3 tangent{-position.z, 0, position.x};
    return tangent.Normalized() * 6;
}
// Depends on nothing but the block and the step number, so both scenes place their blocks alike.
// The phase grows by 0.03 a step, which makes a full swing between x = -8 and 8 last about 209
// steps. Neighbouring blocks are one radian apart, and their rows run from z = -13.5 to 12.6.
Vec3 BlockPosition(int i, int step) {
    float phase = static_cast<float>(step) * kStep * 1.5f + static_cast<float>(i);
    return {8 * std::sin(phase), 0.5f, (static_cast<float>(i) - kBlocks / 2.0f) * 0.9f};
}

// The bodies under the engine's own physics. The pointers refer to objects that belong to host and
// are valid only as long as it keeps them.
struct HostScene {
    Host host;
    std::vector<Rigidbody*> runners;
    std::vector<Transform*> blocks;
    int step = 0;

    HostScene() {
        Host::Scope scope(host);
        for (int i = 0; i < kTilesX * kTilesZ; ++i) {
            GameObject& tile = host.CreateGameObject("tile");
            tile.transform().SetPosition(TilePosition(i));
            tile.AddComponent<BoxCollider>().SetSize({kTile, 1, kTile});
        }
        for (int i = 0; i < kBlocks; ++i) {
            GameObject& block = host.CreateGameObject("block");
            block.transform().SetPosition(BlockPosition(i, 0));
            block.AddComponent<BoxCollider>();
            blocks.push_back(&block.transform());
        }
        for (int i = 0; i < kRunners; ++i) {
            GameObject& runner = host.CreateGameObject("runner");
            runner.SetLayer(10);
            runner.transform().SetPosition(RunnerStart(i));
            auto& capsule = runner.AddComponent<CapsuleCollider>();
            // Lifts the capsule 1 above the runner's position; BareScene gets the same by adding 1
            // to the starting height.
            capsule.SetCenter({0, 1, 0});
            auto& body = runner.AddComponent<Rigidbody>();
            body.constraints = RigidbodyConstraints::FreezeRotation;
            runners.push_back(&body);
        }
        // One second of game time passes before timing, so the runners are already moving and in
        // contact with the floor.
        for (int i = 0; i < 50; ++i) Step();
    }

    void Step() {
        // The constructor's scope has ended by the time the benchmark calls Step, so each step
        // enters its own.
        Host::Scope scope(host);
        ++step;
        for (int i = 0; i < kBlocks; ++i) blocks[static_cast<size_t>(i)]->SetPosition(BlockPosition(i, step));
        for (Rigidbody* r : runners) {
            Vec3 v = r->velocity(), target = RunnerVelocity(r->position());
            // Asks for just the missing horizontal velocity: at (4, -1, 0) with a target of (0, 0,
            // 6) the change is (-4, 0, 6). The zero in y leaves falling to gravity.
            r->AddForce({target.x - v.x, 0, target.z - v.z}, ForceMode::VelocityChange);
        }
        host.System<PhysicsWorld>().PhysicsStep(kStep);
    }
};

void HostStep(benchmark::State& state) {
    HostScene scene;
    for (auto _ : state) scene.Step();
}
BENCHMARK(HostStep)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "engine/physics/BulletIncludes.h"

namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

// The same bodies in Bullet alone: no host, no sync, no write-back, no notifications. They carry
// the friction the host gives a collider by default (0.6 for a pair), so both solvers do the same work.
struct BareScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Bullet takes half extents, so this is the 2 x 1 x 2 tile of HostScene.
    btBoxShape tileShape{btVector3(kTile / 2, 0.5f, kTile / 2)};
    btBoxShape blockShape{btVector3(0.5f, 0.5f, 0.5f)};
    // Bullet's capsule height leaves out the round ends: 1 plus two radii of 0.5 makes 2 in all.
    btCapsuleShape runnerShape{0.5f, 1.0f};
    std::vector<std::unique_ptr<btRigidBody>> tiles, blocks, runners;
    int step = 0;

    BareScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Spares Bullet from refreshing the bounds of inactive bodies, such as the 300 tiles, on
        // every step.
        world.setForceUpdateAllAabbs(false);
        auto make = [&](btCollisionShape* shape, float mass, Vec3 position) {
            btVector3 inertia(0, 0, 0);
            // A mass of 0 makes a body static in Bullet, and its inertia stays zero.
            if (mass > 0) shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform.setOrigin(Bt(position));
            // Bullet multiplies the friction of the two bodies in contact, so the square root on
            // each gives 0.6 for the pair.
            info.m_friction = std::sqrt(0.6f);
            return std::make_unique<btRigidBody>(info);
        };
        for (int i = 0; i < kTilesX * kTilesZ; ++i) {
            tiles.push_back(make(&tileShape, 0, TilePosition(i)));
            world.addRigidBody(tiles.back().get());
        }
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(make(&blockShape, 0, BlockPosition(i, 0)));
            btRigidBody& b = *blocks.back();
            // Kinematic bodies are moved by code and push others without being pushed back.
            // Deactivation is turned off so that Bullet keeps taking up their new positions.
            b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(&b);
        }
        for (int i = 0; i < kRunners; ++i) {
            runners.push_back(make(&runnerShape, 1, RunnerStart(i) + Vec3(0, 1, 0)));
            btRigidBody& r = *runners.back();
            // Lets no torque turn the runner, matching FreezeRotation in HostScene.
            r.setAngularFactor(0);
            r.setSleepingThresholds(0.2f, 0.2f);
            world.addRigidBody(&r);
        }
        for (int i = 0; i < 50; ++i) Step();
    }

    void Step() {
        ++step;
        for (int i = 0; i < kBlocks; ++i) {
            btTransform t = btTransform::getIdentity();
            t.setOrigin(Bt(BlockPosition(i, step)));
            // The bodies have no motion state, so the new position is written straight into the
            // body before the step.
            blocks[static_cast<size_t>(i)]->setWorldTransform(t);
        }
        for (auto& r : runners) {
            const btVector3& p = r->getWorldTransform().getOrigin();
            Vec3 target = RunnerVelocity({p.x(), p.y(), p.z()});
            btVector3 v = r->getLinearVelocity();
            // Replaces x and z and keeps y, the same outcome as the velocity change HostScene asks
            // for.
            r->setLinearVelocity(btVector3(target.x, v.y(), target.z));
            // Setting a velocity does not wake a sleeping body in Bullet, so this is done
            // explicitly.
            r->activate();
        }
        // With 0 as the substep limit Bullet takes one step of exactly kStep, with no leftover
        // time carried over, so one call here matches one PhysicsStep.
        world.stepSimulation(kStep, 0, kStep);
    }
};

void BareBulletStep(benchmark::State& state) {
    BareScene scene;
    // The scene is built and settled before the loop, so only the steps are timed. Moving the
    // blocks and steering the runners is part of each step here, as in HostStep.
    for (auto _ : state) scene.Step();
}
BENCHMARK(BareBulletStep)->Unit(benchmark::kMicrosecond);

}  // namespace
