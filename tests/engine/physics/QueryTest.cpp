/*
 * Checks rays, sphere overlaps and sphere checks against scenes whose answers can be worked out by
 * hand. Most tests place colliders and ask at once, without a step, so the queries themselves have
 * to take in what was created or moved. Expected distances are measured from the ray's start to
 * the nearest face, and results are compared by object name in creation order. The last test
 * compares rays with a slow search along the same line.
 */
#include <gtest/gtest.h>

#include <random>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"

namespace {

using PhysicsQueries = PhysicsFixture;

// Keeps the order of the input, so a comparison also checks the order of the results. Null entries
// are not allowed.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (Collider* c : colliders) names.push_back(c->gameObject().name);
    return names;
}

TEST_F(PhysicsQueries, OverlapSphereWithAMaskFindsOnlyThatLayerInCreationOrder) {
    Ball("runner b", {0.5f, 0, 0}, false, 10);
    StaticBox("course", {0, -1, 0}, {10, 1, 10}, 0);
    Ball("runner a", {-0.5f, 0, 0.5f}, false, 10);
    Ball("far runner", {5, 0, 0}, false, 10);
    Ball("dead line", {0, 0, -0.5f}, false, 12);

    // The mask has one bit for each layer, so 1 << 10 lets through layer 10 alone. The far runner
    // is on that layer too, but it begins at x 4.5 and the sphere ends at 1.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f, 1 << 10)),
              (std::vector<std::string>{"runner b", "runner a"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)),
              (std::vector<std::string>{"runner b", "course", "runner a", "dead line"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.0f, 1 << 3).empty());
}

TEST_F(PhysicsQueries, OverlapSphereTellsTouchingFromNearlyTouching) {
    StaticBox("box", {0, 0, 0}, {2, 2, 2});
    // The box's top is at y 1. A sphere of radius 1 at 1.9 reaches down to 0.9 and overlaps; at
    // 2.1 it reaches only 1.1 and leaves a gap of 0.1.
    EXPECT_EQ(Physics::OverlapSphere({0, 1.9f, 0}, 1.0f).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere({0, 2.1f, 0}, 1.0f).empty());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u) << "a sphere inside a box overlaps it";
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.0f).empty());
}

TEST_F(PhysicsQueries, OverlapSphereFindsTheChildColliderOfABody) {
    GameObject& root = Make("character", {0, 0, 0});
    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.useGravity = false;
    GameObject& head = Make("head", {0, 2, 0});
    head.transform().SetParent(&root.transform());
    // The head has no body of its own, so its collider belongs to the one on its parent. It is
    // found by its own object's name all the same, and attachedRigidbody leads back to the root.
    head.AddComponent<SphereCollider>();
    root.AddComponent<BoxCollider>();
    auto found = Physics::OverlapSphere({0, 2.2f, 0}, 0.5f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name, "head");
    EXPECT_EQ(found[0]->attachedRigidbody(), &body);
}

// One combination of the query's own mode and the global switch, with the distance a ray from y 10
// straight down should report.
struct TriggerCase {
    QueryTriggerInteraction mode;
    bool global;
    float expectedDistance;  // 4: the trigger's top; 9.5: the floor's top
};

TEST_F(PhysicsQueries, RayHitsOrPassesThroughTriggersAsAsked) {
    StaticBox("floor", {0, 0, 0}, {10, 1, 10});
    StaticBox("trigger", {0, 5, 0}, {2, 2, 2}).SetIsTrigger(true);
    const TriggerCase cases[] = {
        {QueryTriggerInteraction::Ignore, true, 9.5f},
        {QueryTriggerInteraction::Collide, false, 4},
        {QueryTriggerInteraction::UseGlobal, true, 4},
        {QueryTriggerInteraction::UseGlobal, false, 9.5f},
    };
    // The trigger's top is at y 6, giving 10 - 6 = 4, and the floor's at 0.5, giving 9.5. Ignore
    // and Collide are each paired with the opposite global value to show that the query's own mode
    // wins; UseGlobal follows the switch.
    for (const TriggerCase& c : cases) {
        Physics::SetQueriesHitTriggers(c.global);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, Physics::AllLayers, c.mode));
        EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4f) << static_cast<int>(c.mode) << c.global;
        EXPECT_EQ(Physics::OverlapSphere({0, 5, 0}, 0.5f, Physics::AllLayers, c.mode).size(),
                  c.expectedDistance == 4 ? 1u : 0u);
    }
    // The last case set the switch to false, and the queries with modes of their own must not have
    // changed it.
    EXPECT_TRUE(Physics::queriesHitTriggers() == false);
}

TEST_F(PhysicsQueries, RayReportsPointNormalDistanceAndCollider) {
    BoxCollider& box = StaticBox("wall", {0, 0, 5}, {4, 4, 2});
    RaycastHit hit;
    // The direction has length 2, yet the distance is still in world units: the wall's near face
    // is at z 5 - 1 = 4, so 4 is expected and not 2.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    EXPECT_TRUE(ApproximatelyEqual(hit.point, {0, 1, 4}, 1e-4f));
    EXPECT_TRUE(ApproximatelyEqual(hit.normal, {0, 0, -1}, 1e-4f));
    EXPECT_EQ(hit.transform(), &box.transform());
    auto nearest = Physics::RaycastNearest({0, 1, 0}, {0, 0, 1}, 3.9f);
    EXPECT_FALSE(nearest.has_value()) << "beyond maxDistance";
    // A direction of zero length hits nothing.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(PhysicsQueries, RayMasksLayersAndMissesTheColliderItStartsIn) {
    StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10}, 0);
    StaticBox("dead line", {0, 2, 0}, {10, 1, 10}, 12).SetIsTrigger(true);
    Ball("character", {0, 5, 0}, false, 10);
    RaycastHit hit;
    const int withoutDeadLine = ~(1 << 12);
    // The ray starts at the centre of the character, which it must not report. With the dead
    // line's layer masked out it goes on to the floor's top at y 0, a distance of 5.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 100, withoutDeadLine));
    EXPECT_EQ(hit.collider->gameObject().name, "floor");
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.collider->gameObject().name, "dead line");
    // Nothing lies above but the character's own surface, and a ray leaving a collider from inside
    // does not hit it.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, 1, 0}, 100, Physics::AllLayers));
}

TEST_F(PhysicsQueries, QueriesSeeWhatCodeCreatedAndMovedThisFrame) {
    // The step comes first so that the world is already running when the crate is added; no step
    // follows, so each query below must pick up the latest change itself.
    Steps(1);
    BoxCollider& box = StaticBox("crate", {3, 0, 0}, {1, 1, 1});
    EXPECT_EQ(Physics::OverlapSphere({3, 0, 0}, 0.2f).size(), 1u);
    box.transform().SetPosition({0, 0, 7});
    EXPECT_TRUE(Physics::OverlapSphere({3, 0, 0}, 0.2f).empty());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The crate is 1 deep at z 7, so its near face is at 6.5. Made 3 deep, it begins at 7 - 1.5 =
    // 5.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    box.SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);
    box.gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    box.gameObject().SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    box.gameObject().SetLayer(4);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, ~(1 << 4)));
}

TEST_F(PhysicsQueries, EachHostHasItsOwnWorld) {
    StaticBox("here", {0, 0, 0}, {1, 1, 1});
    Host other;
    {
        // Static Physics calls go to the current host. This scope makes it the other one until the
        // block ends, after which the fixture's host answers again with its box and its own
        // trigger setting.
        Host::Scope s(other);
        EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1).empty());
        Physics::SetQueriesHitTriggers(false);
    }
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1).size(), 1u);
    EXPECT_TRUE(Physics::queriesHitTriggers());
}

TEST_F(PhysicsQueries, RayFromTheFeetOfACapsuleDoesNotHitTheCapsule) {
    StaticBox("floor", {0, -3.5f, 0}, {10, 1, 10});
    GameObject& character = Make("character", {0, 0, 0}, 10);
    // Raising the centre to y 1 puts the feet at the object's origin, exactly where the ray
    // starts. The floor's top is at -3, hence the distance of 3.
    character.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
    character.AddComponent<Rigidbody>().useGravity = false;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit, 100));
    EXPECT_EQ(hit.collider->gameObject().name, "floor");
    EXPECT_NEAR(hit.distance, 3, 1e-4f);
}

TEST_F(PhysicsQueries, QueriesFindABodyWhereTheStepLeftItNotWhereBulletLastBoundedIt) {
    StaticBox("floor", {0, -0.5f, 0}, {40, 1, 40});
    Rigidbody& ball = Ball("ball", {0, 0.5f, 0}, false);
    // At 50 per second one step of 0.02 carries the ball 1 unit, twice its radius, so its old and
    // new places no longer overlap.
    ball.SetVelocity({50, 0, 0});
    Steps(1);
    const Vec3 at = ball.position();
    ASSERT_GT(at.x, 0.9f) << "the step moved it further than Bullet's bounds reach";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at + Vec3(0, 3, 0), Vec3::Down(), hit, 10));
    EXPECT_EQ(hit.collider->gameObject().name, "ball");
    // The ray starts 3 above the ball's centre and the radius is 0.5, which leaves 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_TRUE(Physics::CheckSphere(at + Vec3(0.6f, 0, 0), 0.2f, 1 << 0, QueryTriggerInteraction::Ignore));
    // The ray stops at y 0.1, just above the floor, so only a ball still found at its old place
    // could make it hit.
    EXPECT_FALSE(Physics::Raycast({0, 3, 0}, Vec3::Down(), 2.9f)) << "nothing is left where it was";
}

TEST_F(PhysicsQueries, CheckSphereAndTheNonAllocatingOverlapAgreeWithOverlapSphere) {
    StaticBox("a", {0, 0, 0}, {1, 1, 1});
    StaticBox("b", {1.2f, 0, 0}, {1, 1, 1}).SetIsTrigger(true);
    GameObject& mesh = Make("ramp", {0, -2, 0});
    mesh.AddComponent<MeshCollider>().SetMesh("Plane");
    // Starts with four null slots. Names follows each element, so the call has to leave the vector
    // holding just the colliders it found.
    std::vector<Collider*> found{nullptr, nullptr, nullptr, nullptr};
    // Box a ends at x 0.5 and trigger b begins at 0.7, so a sphere of radius 0.2 at 0.6 spans 0.4
    // to 0.8 and touches both. The last case finds nothing and checks that old results are cleared
    // from the reused vector.
    const struct {
        Vec3 at;
        float radius;
        QueryTriggerInteraction triggers;
        std::vector<std::string> names;
    } cases[] = {
        {{0.6f, 0, 0}, 0.2f, QueryTriggerInteraction::Collide, {"a", "b"}},
        {{0.6f, 0, 0}, 0.2f, QueryTriggerInteraction::Ignore, {"a"}},
        {{0, -1.9f, 0}, 0.2f, QueryTriggerInteraction::Ignore, {"ramp"}},
        {{5, 5, 5}, 0.5f, QueryTriggerInteraction::Collide, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(Physics::OverlapSphere(c.at, c.radius, Physics::AllLayers, c.triggers)), c.names);
        EXPECT_EQ(Physics::OverlapSphereNonAlloc(c.at, c.radius, found, Physics::AllLayers, c.triggers),
                  static_cast<int>(c.names.size()));
        EXPECT_EQ(Names(found), c.names);
        EXPECT_EQ(Physics::CheckSphere(c.at, c.radius, Physics::AllLayers, c.triggers), !c.names.empty());
    }
}

// The first point of each ray inside the shape, found by marching with a tiny sphere, against
// where the ray says it hit: spheres, capsules on their sides and caps, boxes on faces and on
// their rounded edges and corners.
TEST_F(PhysicsQueries, RaysHitShapesWhereTheShapesBegin) {
    GameObject& ball = Make("ball", {0, 1, 0});
    ball.AddComponent<SphereCollider>().SetRadius(0.7f);
    GameObject& pill = Make("pill", {3, 1, 0});
    pill.transform().SetRotation(Quaternion::Euler(0, 30, 20));
    CapsuleCollider& capsule = pill.AddComponent<CapsuleCollider>();
    capsule.SetDirection(0);
    capsule.SetRadius(0.4f);
    GameObject& crate = Make("crate", {-3, 1, 0});
    crate.transform().SetRotation(Quaternion::Euler(10, 40, 0));
    crate.AddComponent<BoxCollider>().SetSize({2, 1, 3});
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(-1, 1);
    int hits = 0;
    for (const Vec3 centre : {Vec3(0, 1, 0), Vec3(3, 1, 0), Vec3(-3, 1, 0)}) {
        for (int i = 0; i < 60; ++i) {
            // Starts 2.5 from the shape's centre and aims at a point in a cube reaching 1.2 each
            // way, so some rays hit and others pass by.
            const Vec3 from = centre + Vec3(unit(random), unit(random), unit(random)).Normalized() * 2.5f;
            const Vec3 target = centre + Vec3(unit(random), unit(random), unit(random)) * 1.2f;
            const Vec3 dir = (target - from).Normalized();
            // Stays -1 when the march meets nothing, and the ray must then miss as well.
            float marched = -1;
            // The march covers the same length of 5 as the ray. Its steps of 0.002 are well below
            // the 0.02 allowed between the two distances.
            for (float t = 0; t < 5; t += 0.002f)
                if (Physics::CheckSphere(from + dir * t, 1e-4f)) {
                    marched = t;
                    break;
                }
            RaycastHit hit;
            const bool found = Physics::Raycast(from, dir, hit, 5);
            ASSERT_EQ(found, marched >= 0) << i << " from " << from.x << " " << from.y << " " << from.z;
            if (!found) continue;
            ++hits;
            // Bullet's own cast, left the rounded edges of boxes, stops within about a centimetre.
            EXPECT_NEAR(hit.distance, marched, 0.02f) << hit.collider->gameObject().name << " ray " << i;
            EXPECT_LT(Vec3::Dot(hit.normal, dir), 0.0f) << "the normal faces the ray";
        }
    }
    // Of the 180 rays at least 80 must hit, or the comparison would have tested little more than
    // misses.
    EXPECT_GE(hits, 80);
    // From inside a shape, nothing is hit.
    EXPECT_FALSE(Physics::Raycast({3, 1, 0}, {0, 1, 0}, 0.2f));
    EXPECT_FALSE(Physics::Raycast({-3, 1, 0}, {1, 0, 0}, 0.5f));
}

}  // namespace
