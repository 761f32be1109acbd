// A real race: the course "Level_5_hex" with the player and nineteen bots, one frame of 1/60 s per
// iteration, so the physics steps at the game's own 50 a second.
//   BM_RaceFrame        one whole frame of the game, every component and the physics. Counters:
//                       heap allocations per frame (operator new and Bullet's allocator), once the
//                       round has run for a second.
//   BM_RacePhysics      a frame's physics through the host: the game's components are switched off
//                       but for the obstacles, and a driver runs the characters to and fro and makes
//                       the queries the game makes for each (ground sphere in FixedUpdate, height ray
//                       and look-ahead ray in Update).
//   BM_BareRacePhysics  the same Bullet world, cloned object by object beside it, replaying what the
//                       host's steps gave Bullet (kinematic poses, body velocities) and the same rays
//                       and spheres through Bullet's own rayTest and contactTest: nothing of ours.
// Compare BM_RacePhysics with BM_BareRacePhysics:
//   race_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "GameContent.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsObjectInfo.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameComponents.h"
#include "game/characters/BotMovement.h"
#include "game/characters/CharacterMovement.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/level/CommonObstacleActions.h"
#include "game/online/RunManagers.h"
#include "game/round/GameManager.h"
#include "game/ui/TutorialRewardPopup.h"

// --- every heap allocation of the program, counted

namespace {
std::atomic<long> gAllocations{0};

void* Counted(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* CountedAligned(size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    size_t a = static_cast<size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* BulletAlloc(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }
// Bullet's allocator goes through these from before the first world is made.
const bool gBulletCounted = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), true);
}  // namespace

void* operator new(size_t size) { return Counted(size); }
void* operator new[](size_t size) { return Counted(size); }
void* operator new(size_t size, std::align_val_t align) { return CountedAligned(size, align); }
void* operator new[](size_t size, std::align_val_t align) { return CountedAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kRecordedFrames = 600;  // ten seconds of race

// The course with the managers the boot scene leaves, run until the race has gone on for a second.
struct Race {
    Host host{Host::Settings{.seed = 5}};
    GameManager* round = nullptr;

    bool Start() {
        Host::Scope scope(host);
        auto content = GameContent();
        if (!content) return false;
        content->InstallInto(host);
        GameObject& managers = AddRunManagers(host);
        GameObject& popup = host.CreateGameObject("TutorialRewardPopup");
        host.DontDestroyOnLoad(popup);
        popup.AddComponent<UI::Popups::TutorialRewardPopup>().Init();
        managers.GetComponent<GameValuesManager>()->SetGameMode(GameValuesManager::OfflineGameMode);
        if (!host.LoadSceneNow("Level_5_hex").Ok()) return false;
        round = host.FindObjectOfType<GameManager>();
        if (!round) return false;
        for (int i = 0; i < 60 * 10 && round->gameState != round->GameInProgress; ++i) host.Frame(kFrame);
        host.Frames(60, kFrame);
        return round->gameState == round->GameInProgress && host.FindObjectsOfType<CharacterMovement>().size() == 20;
    }
};

void BM_RaceFrame(benchmark::State& state) {
    Race race;
    if (!race.Start()) {
        state.SkipWithError("the race did not start with twenty characters");
        return;
    }
    const long before = gAllocations.load();
    for (auto _ : state) race.host.Frame(kFrame);
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                            static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(kRecordedFrames);

// --- the physics alone, through the host and bare

// One query as the driver made it, for the bare world to make again.
struct Query {
    bool sphere = false;
    btVector3 from, to;  // a ray; a sphere's centre is from
    float radius = 0;
    int mask = 0;
    bool hitTriggers = true;
};
// What one object got from the host's step, just before Bullet stepped.
struct Pose {
    btTransform transform = btTransform::getIdentity();
    btVector3 velocity{0, 0, 0}, angularVelocity{0, 0, 0};
    bool set = false;  // the object was still in the host's world
};
// What happened in a frame, in order: queries, steps, and the frame's end.
struct Event {
    enum Kind { Step, Ask, FrameEnd } kind = Ask;
    std::vector<Pose> poses;  // a step: one per cloned object
    Query query;
};

// Runs the characters to and fro and asks what the game asks for each of them.
class Driver final : public Component {
public:
    std::vector<CharacterMovement*> runners;
    std::vector<Event>* record = nullptr;
    int steps = 0;

    void FixedUpdate() override {
        const bool back = (++steps / 100) % 2;
        for (CharacterMovement* r : runners) {
            Rigidbody* body = r->body();
            if (!body || !r->GroundCheck) continue;
            const Vec3 v = body->velocity();
            body->AddForce({-v.x, 0, (back ? 5.0f : -5.0f) - v.z}, ForceMode::VelocityChange);
            Sphere(r->GroundCheck->position(), CharacterMovement::GroundDistance, r->GroundMask, false);
        }
    }
    void LateUpdate() override {
        if (record) record->push_back({Event::FrameEnd, {}, {}});
    }
    void Update() override {
        for (CharacterMovement* r : runners) {
            const Vec3 at = r->transform().position();
            Ray(at, at + Vec3::Down() * 100, CharacterMovement::withoutDeadlineMask, true, false);
            const Vec3 ahead = at + Vec3::Up() * BotMovement::kLookAheadHeight;
            Ray(ahead, ahead + r->transform().forward() * BotMovement::kLookAheadDistance, BotMovement::kLookAheadMask,
                true, true);
        }
    }

private:
    void Sphere(Vec3 at, float radius, int mask, bool hitTriggers) {
        Physics::CheckSphere(at, radius, mask,
                             hitTriggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore);
        if (record) record->push_back({Event::Ask, {}, {true, ToBt(at), ToBt(at), radius, mask, hitTriggers}});
    }
    void Ray(Vec3 from, Vec3 to, int mask, bool hitTriggers, bool any) {
        const Vec3 d = to - from;
        if (any) Physics::Raycast(from, d, d.Magnitude(), mask);
        else Physics::RaycastNearest(from, d, d.Magnitude(), mask);
        if (record) record->push_back({Event::Ask, {}, {false, ToBt(from), ToBt(to), 0, mask, hitTriggers}});
    }
};

bool Accepts(const btCollisionObject* o, int mask, bool hitTriggers) {
    const auto* info = static_cast<const PhysicsObjectInfo*>(o->getUserPointer());
    if (!info || !info->collides) return false;
    if (!info->collider) return (static_cast<uint32_t>(mask) & info->solidLayers) != 0;
    return ((static_cast<uint32_t>(mask) >> info->layer) & 1u) && (hitTriggers || !info->trigger);
}

// Bullet alone, with the same objects as the host's world had when it was cloned.
struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<Pose> start;
    btSphereShape probeShape{1};
    btCollisionObject probe;

    BareWorld(btDiscreteDynamicsWorld& source, btOverlapFilterCallback& filter) {
        dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() &
                                      ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(source.getGravity());
        world.setForceUpdateAllAabbs(false);
        probe.setCollisionShape(&probeShape);
        for (int i = 0; i < source.getNumCollisionObjects(); ++i) {
            btRigidBody* s = btRigidBody::upcast(source.getCollisionObjectArray()[i]);
            const btScalar inverse = s->getInvMass();
            btRigidBody::btRigidBodyConstructionInfo info(inverse > 0 ? 1 / inverse : 0, nullptr,
                                                          s->getCollisionShape(), s->getLocalInertia());
            info.m_startWorldTransform = s->getWorldTransform();
            info.m_friction = s->getFriction();
            info.m_restitution = s->getRestitution();
            info.m_linearSleepingThreshold = s->getLinearSleepingThreshold();
            info.m_angularSleepingThreshold = s->getAngularSleepingThreshold();
            auto b = std::make_unique<btRigidBody>(info);
            b->setCollisionFlags(s->getCollisionFlags());
            b->setFlags(s->getFlags());
            b->setLinearFactor(s->getLinearFactor());
            b->setAngularFactor(s->getAngularFactor());
            b->setUserPointer(s->getUserPointer());
            world.addRigidBody(b.get(), s->getBroadphaseHandle()->m_collisionFilterGroup,
                               s->getBroadphaseHandle()->m_collisionFilterMask);
            b->setGravity(s->getGravity());
            b->forceActivationState(s->getActivationState());
            b->setLinearVelocity(s->getLinearVelocity());
            b->setAngularVelocity(s->getAngularVelocity());
            start.push_back({s->getWorldTransform(), s->getLinearVelocity(), s->getAngularVelocity(), true});
            bodies.push_back(std::move(b));
        }
    }

    void Restart() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->setWorldTransform(start[i].transform);
            bodies[i]->setInterpolationWorldTransform(start[i].transform);
            bodies[i]->setLinearVelocity(start[i].velocity);
            bodies[i]->setAngularVelocity(start[i].angularVelocity);
        }
    }

    void Play(const Event& e) {
        if (e.kind == Event::FrameEnd) return;
        if (e.kind == Event::Step) {
            for (size_t i = 0; i < bodies.size() && i < e.poses.size(); ++i) {
                btRigidBody& b = *bodies[i];
                if (b.isStaticObject() || !e.poses[i].set) continue;
                if (b.isKinematicObject()) {
                    b.setWorldTransform(e.poses[i].transform);
                } else {
                    b.setLinearVelocity(e.poses[i].velocity);
                    b.setAngularVelocity(e.poses[i].angularVelocity);
                }
            }
            world.stepSimulation(1.0f / 50, 0, 1.0f / 50);
            return;
        }
        const Query& q = e.query;
        if (q.sphere) {
            struct Any final : btCollisionWorld::ContactResultCallback {
                int mask;
                bool hitTriggers;
                bool found = false;
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers);
                }
                btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                         const btCollisionObjectWrapper*, int, int) override {
                    if (cp.getDistance() <= 0) found = true;
                    return 0;
                }
            } any;
            any.mask = q.mask;
            any.hitTriggers = q.hitTriggers;
            probeShape.setUnscaledRadius(q.radius);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), q.from));
            world.contactTest(&probe, any);
            benchmark::DoNotOptimize(any.found);
            return;
        }
        struct Nearest final : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            int mask = 0;
            bool hitTriggers = true;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers);
            }
        } nearest(q.from, q.to);
        nearest.mask = q.mask;
        nearest.hitTriggers = q.hitTriggers;
        world.rayTest(q.from, q.to, nearest);
        benchmark::DoNotOptimize(nearest.m_closestHitFraction);
    }
};

// One race switched to the driver, recorded for a while, with the bare world cloned at the start
// of the record; the host's benchmark goes on from the end of the record.
struct PhysicsRace {
    Race race;
    Driver* driver = nullptr;
    std::unique_ptr<BareWorld> bare;
    std::vector<Event> record;
    std::unordered_map<const btCollisionObject*, size_t> cloneOf;
    bool ok = false;

    PhysicsRace() {
        if (!race.Start()) return;
        Host& host = race.host;
        Host::Scope scope(host);
        for (auto& object : host.objects()) {
            if (!object) continue;
            for (auto& c : object->components()) {
                Component& comp = *c;
                if (dynamic_cast<Collider*>(&comp) || dynamic_cast<Rigidbody*>(&comp) ||
                    dynamic_cast<CommonObstacleActions*>(&comp) || dynamic_cast<Transform*>(&comp))
                    continue;
                comp.SetEnabled(false);
            }
        }
        driver = &host.CreateGameObject("Driver").AddComponent<Driver>();
        driver->runners = host.FindObjectsOfType<CharacterMovement>(true);
        host.Frames(30, kFrame);

        PhysicsScene& scene = host.System<PhysicsWorld>().scene();
        btDiscreteDynamicsWorld& world = scene.bullet().world();
        bare = std::make_unique<BareWorld>(world, scene.bullet().filter());
        for (int i = 0; i < world.getNumCollisionObjects(); ++i)
            cloneOf[world.getCollisionObjectArray()[i]] = static_cast<size_t>(i);
        driver->record = &record;
        world.setInternalTickCallback(&PhysicsRace::BeforeStep, this, true);
        host.Frames(kRecordedFrames, kFrame);
        world.setInternalTickCallback(nullptr, nullptr, true);
        driver->record = nullptr;
        ok = true;
    }

    static void BeforeStep(btDynamicsWorld* world, btScalar) {
        auto& self = *static_cast<PhysicsRace*>(world->getWorldUserInfo());
        Event e;
        e.kind = Event::Step;
        e.poses.resize(self.bare->bodies.size());
        for (int i = 0; i < world->getNumCollisionObjects(); ++i) {
            btRigidBody* b = btRigidBody::upcast(world->getCollisionObjectArray()[i]);
            auto it = self.cloneOf.find(b);
            if (it == self.cloneOf.end()) continue;
            e.poses[it->second] = {b->getWorldTransform(), b->getLinearVelocity(), b->getAngularVelocity(), true};
        }
        self.record.push_back(std::move(e));
    }

    static PhysicsRace& Shared() {
        static PhysicsRace race;
        return race;
    }
};

void BM_RacePhysics(benchmark::State& state) {
    PhysicsRace& race = PhysicsRace::Shared();
    if (!race.ok) {
        state.SkipWithError("the race did not start with twenty characters");
        return;
    }
    for (auto _ : state) race.race.host.Frame(kFrame);
}
BENCHMARK(BM_RacePhysics)->Unit(benchmark::kMicrosecond)->Iterations(kRecordedFrames);

void BM_BareRacePhysics(benchmark::State& state) {
    PhysicsRace& race = PhysicsRace::Shared();
    if (!race.ok) {
        state.SkipWithError("the race did not start with twenty characters");
        return;
    }
    race.bare->Restart();
    size_t at = 0;
    for (auto _ : state) {
        for (; at < race.record.size(); ++at) {
            race.bare->Play(race.record[at]);
            if (race.record[at].kind == Event::FrameEnd) {
                ++at;
                break;
            }
        }
    }
}
BENCHMARK(BM_BareRacePhysics)->Unit(benchmark::kMicrosecond)->Iterations(kRecordedFrames);

}  // namespace
