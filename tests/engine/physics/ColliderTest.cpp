/*
 * Checks colliders from two sides: what shape a ray meets, and how bodies behave against that
 * shape once the simulation runs. Tests build a scene with the fixture's Make, Ball and StaticBox,
 * then either cast rays straight away or advance time with Steps and compare positions with values
 * worked out by hand. Rays cast with no step in between must already see a collider just added or
 * changed. Errors are looked for in the host's log, after the call or step that has to report
 * them. The expected heights rest on default sizes: a unit box, a radius of 0.5, and a capsule 2
 * high standing along y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using PhysicsColliders = PhysicsFixture;

// Distance from `from` along `dir` to the first collider, or -1.
float RayDistance(Vec3 from, Vec3 dir) {
    RaycastHit hit;
    // A miss becomes -1, which no caller expects, so it fails the comparison with a readable
    // number and needs no check of its own.
    return Physics::Raycast(from, dir, hit, 100) ? hit.distance : -1;
}

// One row of the shape table: build puts a collider on a fresh object at the origin, and a ray
// from `from` along `dir` must meet it after `expected` units.
struct ShapeCase {
    const char* name;
    std::function<void(GameObject&)> build;
    Vec3 from;
    Vec3 dir;
    float expected;
};

TEST_F(PhysicsColliders, ShapesHaveTheirSizeCentreAxisAndScale) {
    const ShapeCase cases[] = {
        {"box",
         [](GameObject& o) {
             // Three different sides show which one the ray measures: height 4 puts the top at 2,
             // and 10 - 2 = 8.
             o.AddComponent<BoxCollider>().SetSize({2, 4, 6});
         },
         {0, 10, 0},
         {0, -1, 0},
         8},
        {"box centre",
         [](GameObject& o) {
             // The near face is at the centre plus half the default side, 1 + 0.5 = 1.5, so the
             // ray from z = 10 travels 8.5.
             o.AddComponent<BoxCollider>().SetCenter({0, 0, 1});
         },
         {0, 0, 10},
         {0, 0, -1},
         8.5f},
        {"scaled box",
         [](GameObject& o) {
             o.AddComponent<BoxCollider>();
             // Scaled after the collider is added, so the shape has to follow the transform: half
             // of 1 * 3 is 1.5, and 10 - 1.5 = 8.5.
             o.transform().SetLocalScale({1, 3, 1});
         },
         {0, 10, 0},
         {0, -1, 0},
         8.5f},
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>().SetRadius(2); }, {10, 0, 0}, {-1, 0, 0}, 8},
        {"scaled sphere takes the largest axis",
         [](GameObject& o) {
             o.AddComponent<SphereCollider>();
             // Only y is stretched, yet the ray comes along x: a sphere stays round, so its radius
             // is 0.5 * 4 = 2 on every side.
             o.transform().SetLocalScale({1, 4, 1});
         },
         {10, 0, 0},
         {-1, 0, 0},
         8},
        {"capsule height includes the caps",
         [](GameObject& o) { o.AddComponent<CapsuleCollider>().SetHeight(4); },
         {0, 10, 0},
         {0, -1, 0},
         8},
        {"capsule along x",
         [](GameObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetHeight(6);
             // Direction 0 lays the capsule along x, where half of its height 6 reaches to 3,
             // leaving 7 of the ray's 10.
             c.SetDirection(0);
         },
         {10, 0, 0},
         {-1, 0, 0},
         7},
        {"capsule shorter than its width is a ball",
         [](GameObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetRadius(1);
             // Height 0.5 is less than the two caps of radius 1 need, so the radius wins: the top
             // is at 1, not at 0.25.
             c.SetHeight(0.5f);
         },
         {0, 10, 0},
         {0, -1, 0},
         9},
        {"turned box",
         [](GameObject& o) {
             o.AddComponent<BoxCollider>().SetSize({1, 1, 6});
             // A quarter turn about x stands the long z side upright, so half of 6 faces the ray
             // and it stops after 7.
             o.transform().SetRotation(Quaternion::Euler(90, 0, 0));
         },
         {0, 10, 0},
         {0, -1, 0},
         7},
    };
    for (const ShapeCase& c : cases) {
        GameObject& o = Make(c.name, {0, 0, 0});
        c.build(o);
        EXPECT_NEAR(RayDistance(c.from, c.dir), c.expected, 1e-3f) << c.name;
        // Each case uses the origin, so the object must be gone at once or the next ray could hit
        // the old shape.
        host.DestroyImmediate(o);
    }
}

TEST_F(PhysicsColliders, CapsuleCentreAndHeightChangedAtRunTimeReshapeIt) {
    GameObject& o = Make("capsule", {0, 0, 0});
    CapsuleCollider& capsule = o.AddComponent<CapsuleCollider>();
    // No step runs in this test: each ray must see the change made just before it. The tops are at
    // 1 by default, then at 2 with height 4, then at 3 with the centre raised by 1.
    EXPECT_NEAR(RayDistance({0, 10, 0}, {0, -1, 0}), 9, 1e-3f);
    capsule.SetHeight(4);
    EXPECT_NEAR(RayDistance({0, 10, 0}, {0, -1, 0}), 8, 1e-3f);
    capsule.SetCenter({0, 1, 0});
    EXPECT_NEAR(RayDistance({0, 10, 0}, {0, -1, 0}), 7, 1e-3f);
    capsule.SetRadius(1.5f);
    // This ray comes from the side at the height of the centre, where the radius alone decides: 10
    // - 1.5 = 8.5.
    EXPECT_NEAR(RayDistance({10, 1, 0}, {-1, 0, 0}), 8.5f, 1e-3f);
    // Doubling everything puts the centre at 2 and half the height at 4, so the top is at 6. Were
    // the centre left unscaled, the ray would read 5.
    o.transform().SetLocalScale({2, 2, 2});
    EXPECT_NEAR(RayDistance({0, 10, 0}, {0, -1, 0}), 4, 1e-3f) << "centre and height both scale";
}

TEST_F(PhysicsColliders, BodyCapsuleChangedAtRunTimeStillStandsOnTheFloor) {
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& o = Make("character", {0, 0.05f, 0});
    CapsuleCollider& capsule = o.AddComponent<CapsuleCollider>();
    // With the centre 1 up and a height of 2, the capsule's bottom is at the body's own origin, so
    // standing on the floor's top at 0 means a body height of 0.
    capsule.SetCenter({0, 1, 0});
    Rigidbody& body = o.AddComponent<Rigidbody>();
    // Keeps the capsule from tipping over, which would change the height being measured.
    body.constraints = RigidbodyConstraints::FreezeRotation;
    Steps(50);
    EXPECT_NEAR(body.position().y, 0, 0.02f);
    // A lower, shorter capsule: the body drops until its new bottom rests on the floor.
    capsule.SetCenter({0, 1.5f, 0});
    // The bottom is now 1.5 - 0.5 = 1 above the body's origin, so the body has to sink to -1 for
    // it to touch the floor.
    capsule.SetHeight(1);
    Steps(60);
    EXPECT_NEAR(body.position().y, -1.0f, 0.03f);
}

TEST_F(PhysicsColliders, SphereDroppedOnABoxComesToRestAndSleeps) {
    StaticBox("floor", {0, 0, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("ball", {0, 3, 0});
    // Half a second of falling is about 1.2 units, so the ball is still in the air and must not be
    // asleep yet.
    Steps(25);
    EXPECT_FALSE(ball.IsSleeping());
    Steps(300);
    // The floor's top at 0.5 plus the ball's radius of 0.5 gives the resting height.
    EXPECT_NEAR(ball.position().y, 1.0f, 0.02f);
    EXPECT_NEAR(ball.velocity().Magnitude(), 0, 1e-3f);
    EXPECT_TRUE(ball.IsSleeping());
}

TEST_F(PhysicsColliders, BouncinessMakesABallBounce) {
    StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10}).SetBounciness(1);
    Rigidbody& ball = Ball("ball", {0, 5, 0});
    ball.GetComponent<SphereCollider>()->SetBounciness(1);
    float highest = 0;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        // A ball touching the floor has its centre at 0.5, so 0.6 counts as landed. Heights are
        // recorded only from then on, or the starting height of 5 would pass for a bounce.
        if (ball.position().y < 0.6f) landed = true;
        if (landed) highest = std::max(highest, ball.position().y);
    }
    EXPECT_TRUE(landed);
    EXPECT_GT(highest, 3.5f);
}

TEST_F(PhysicsColliders, FrictionDecidesHowFarASlidingBoxGoes) {
    // Runs one slide in a scene of its own and returns the distance. Floor and crate get the same
    // friction, so an average or a minimum of the two is that same value.
    auto slide = [&](float friction) {
        BoxCollider& floor = StaticBox("floor", {0, -0.5f, 0}, {200, 1, 20});
        floor.SetDynamicFriction(friction);
        GameObject& o = Make("crate", {0, 0.5f, 0});
        o.AddComponent<BoxCollider>().SetDynamicFriction(friction);
        Rigidbody& body = o.AddComponent<Rigidbody>();
        body.constraints = RigidbodyConstraints::FreezeRotation;
        // Lets the crate settle into contact before it is launched, so that friction acts from the
        // start of the slide.
        Steps(5);
        body.SetVelocity({5, 0, 0});
        Steps(150);
        // Read before the crate is destroyed, since body belongs to it. Both objects then go, so
        // the second slide meets neither the old crate nor the old floor.
        float x = body.position().x;
        host.DestroyImmediate(o);
        host.DestroyImmediate(floor.gameObject());
        return x;
    };
    float grippy = slide(0.6f);
    float slippery = slide(0.05f);
    // v² / (2 μ g): about 2.1 with friction 0.6.
    EXPECT_NEAR(grippy, 25.0f / (2 * 0.6f * 9.81f), 0.5f);
    // After 3 seconds the slippery crate is still moving, near 5 * 3 - 0.49 * 9 / 2 = 12.8, so
    // this compares distance covered, not a stopping distance.
    EXPECT_GT(slippery, 3 * grippy);
}

TEST_F(PhysicsColliders, BodyStandingOnABoxThatCodeMovesIsCarried) {
    BoxCollider& platform = StaticBox("platform", {0, -0.5f, 0}, {4, 1, 4});
    GameObject& crate = Make("crate", {0, 0.5f, 0});
    crate.AddComponent<BoxCollider>();
    crate.AddComponent<Rigidbody>();
    Steps(30);
    for (int i = 1; i <= 100; ++i) {
        // Each step moves the platform by 0.02, which is 1 unit per second and 2 in all. The crate
        // gets no push of its own, so it can reach x = 2 only by being carried through the
        // contact.
        platform.transform().SetPosition({0.02f * static_cast<float>(i), -0.5f, 0});
        Steps(1);
    }
    EXPECT_NEAR(crate.transform().position().x, 2.0f, 0.15f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsColliders, SpinningBarSweepsABodyAside) {
    BoxCollider& bar = StaticBox("bar", {0, 0.5f, 0}, {8, 1, 0.5f});
    Rigidbody& ball = Ball("ball", {2.5f, 0.5f, 1}, false);
    Steps(1);
    for (int i = 1; i <= 25; ++i) {
        // Turning 3.6 degrees a step makes a quarter turn in half a second. At 2.5 from the pivot
        // the bar moves at nearly 8 units per second, so a ball that is truly struck leaves well
        // above the limit of 1.
        bar.transform().SetRotation(Quaternion::Euler(0, -3.6f * static_cast<float>(i), 0));
        Steps(1);
    }
    EXPECT_GT(ball.velocity().Magnitude(), 1.0f);
}

TEST_F(PhysicsColliders, ChildCollidersMakeOneBodyWithTheirOwnHits) {
    GameObject& root = Make("dumbbell", {0, 5, 0});
    GameObject& left = Make("left", {-2, 5, 0});
    GameObject& right = Make("right", {2, 5, 0});
    // The children are placed in world space first and keep their places when parented; the rays
    // at x = 2 and x = -2 rely on that.
    left.transform().SetParent(&root.transform());
    right.transform().SetParent(&root.transform());
    left.AddComponent<SphereCollider>();
    right.AddComponent<BoxCollider>();
    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.useGravity = false;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 10, 0}, {0, -1, 0}, hit));
    // A hit names the child's collider that was struck, but the body and transform of the root
    // that carries it.
    EXPECT_EQ(hit.collider, right.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody(), &body);
    EXPECT_EQ(hit.transform(), &root.transform());
    ASSERT_TRUE(Physics::Raycast({-2, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, left.GetComponent<SphereCollider>());
    EXPECT_EQ(left.GetComponent<SphereCollider>()->attachedRigidbody(), &body);

    body.useGravity = true;
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
    Steps(150);
    EXPECT_NEAR(left.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(right.transform().position().y, 0.5f, 0.05f);
    // Both ends must land without the distance between them changing, which shows that they move
    // as one rigid body.
    EXPECT_NEAR(Vec3::Distance(left.transform().position(), right.transform().position()), 4, 1e-3f);
}

TEST_F(PhysicsColliders, ColliderLeavesItsBodyWhenReparentedOut) {
    GameObject& root = Make("root", {0, 0, 0});
    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.useGravity = false;
    GameObject& part = Make("part", {0, 0, 0});
    part.transform().SetParent(&root.transform());
    SphereCollider& sphere = part.AddComponent<SphereCollider>();
    // One step with the part still a child, so that it really belongs to the body before it is
    // taken out.
    Steps(1);
    EXPECT_EQ(sphere.attachedRigidbody(), &body);
    part.transform().SetParent(nullptr);
    // The body then rises 5 * 0.02 * 10 = 1 unit, while the part must stay behind without a body.
    body.SetVelocity({0, 5, 0});
    Steps(10);
    EXPECT_EQ(sphere.attachedRigidbody(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &sphere) << "the part stayed behind as static geometry";
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(PhysicsColliders, BuiltInPlaneAndCustomMeshHoldBodies) {
    GameObject& ground = Make("ground", {0, 0, 0});
    ground.AddComponent<MeshCollider>().SetMesh("Plane");
    GameObject& ramp = Make("ramp", {20, 0, 0});
    MeshCollider& custom = ramp.AddComponent<MeshCollider>();
    // Four corners at height 1 make a level square from two triangles that share the diagonal 0-2.
    // A ball of radius 0.5 therefore rests at 1.5 here and at 0.5 on the plane.
    ASSERT_TRUE(custom.SetMesh({{-2, 1, -2}, {2, 1, -2}, {2, 1, 2}, {-2, 1, 2}}, {0, 1, 2, 0, 2, 3}));
    Rigidbody& a = Ball("a", {0, 3, 0});
    Rigidbody& b = Ball("b", {20, 3, 0});
    Steps(100);
    EXPECT_NEAR(a.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(b.position().y, 1.5f, 0.02f);
}

TEST_F(PhysicsColliders, BadMeshInputGetsAClearError) {
    MeshCollider& mesh = Make("floor", {0, 0, 0}).AddComponent<MeshCollider>();
    // Given vertices and indices, SetMesh returns its error to the caller; given a name, as below,
    // the error is found in the log. Here two indices make no triangle, and then index 7 points
    // past the last vertex, 2.
    auto notTriples = mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1});
    ASSERT_FALSE(notTriples);
    EXPECT_NE(notTriples.ErrorMessage().find("not a multiple of 3"), std::string::npos);
    auto outside = mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    ASSERT_FALSE(outside);
    EXPECT_NE(outside.ErrorMessage().find("index 7"), std::string::npos);

    mesh.SetMesh("Cone");
    // The message has to be in the log once this sync is done. An unknown name leaves nothing for
    // a ray to hit, and a good name given afterwards makes the same collider work again.
    Physics::SyncTransforms();
    EXPECT_TRUE(host.log().Contains("no built-in mesh named \"Cone\""));
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
    mesh.SetMesh("Cube");
    EXPECT_NEAR(RayDistance({0, 10, 0}, {0, -1, 0}), 9.5f, 1e-3f);

    GameObject& rolling = Make("rolling", {5, 0, 0});
    rolling.AddComponent<MeshCollider>().SetMesh("Cube");
    // A mesh collider cannot belong to a dynamic body, and the step has to report it.
    rolling.AddComponent<Rigidbody>();
    Steps(1);
    EXPECT_TRUE(host.log().Contains("can only be static or kinematic"));
}

TEST_F(PhysicsColliders, CapsuleWithABadDirectionIsAnErrorAndStandsUp) {
    CapsuleCollider& capsule = Make("capsule", {0, 0, 0}).AddComponent<CapsuleCollider>();
    capsule.SetDirection(3);
    // The fallback is y: an upright capsule has its top at 1 and gives 9, while one lying down
    // would give 9.5.
    EXPECT_NEAR(RayDistance({0, 10, 0}, {0, -1, 0}), 9, 1e-3f);
    EXPECT_TRUE(host.log().Contains("direction 3 is not 0 (x), 1 (y) or 2 (z)"));
}

TEST_F(PhysicsColliders, IgnoredLayerPairsPassThroughEachOther) {
    StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10}, 9);
    Rigidbody& ball = Ball("ball", {0, 2, 0}, true, 8);
    Physics::IgnoreLayerCollision(8, 9);
    // Set as (8, 9) and read as (9, 8), because the pair has no order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Steps(60);
    // A floor that still collided would hold the ball at 0.5; falling freely for 1.2 seconds takes
    // it to about -5.
    EXPECT_LT(ball.position().y, -2.0f);
}

TEST_F(PhysicsColliders, LayerChangedAtRunTimeIsFilteredAfresh) {
    Physics::IgnoreLayerCollision(8, 9);
    StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10}, 9);
    Rigidbody& ball = Ball("ball", {0, 0.5f, 0});
    Steps(30);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    // The ball already rests on the floor, so the pair must be judged again and the existing
    // contact dropped, not just new contacts refused.
    ball.gameObject().SetLayer(8);
    Steps(30);
    EXPECT_LT(ball.position().y, -0.5f);
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
}

TEST_F(PhysicsColliders, BadLayerNumbersAreErrors) {
    Physics::IgnoreLayerCollision(3, 40);
    EXPECT_TRUE(host.log().Contains("layer 40 is not a layer (0 to 31)"));
    // A bad number still gets an answer, false, along with the message.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-1, 2));
    EXPECT_TRUE(host.log().Contains("layer -1 is not a layer"));
}

TEST_F(PhysicsColliders, RemovingTheFloorWakesTheSleeperOnIt) {
    BoxCollider& floor = StaticBox("floor", {0, 0, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("ball", {0, 1, 0});
    Steps(200);
    // The rest proves nothing unless the ball is asleep, hence ASSERT.
    ASSERT_TRUE(ball.IsSleeping());
    // Nothing touches the ball itself: losing its support has to wake it, or it would hang in the
    // air at 1.
    floor.SetEnabled(false);
    Steps(30);
    EXPECT_LT(ball.position().y, 0.0f);
}

TEST_F(PhysicsColliders, NothingIsLeftInBulletOnceObjectsGo) {
    StaticBox("floor", {0, 0, 0}, {10, 1, 10});
    Ball("ball", {0, 3, 0});
    GameObject& trigger = Make("trigger", {0, 3, 0});
    trigger.AddComponent<BoxCollider>().SetIsTrigger(true);
    Steps(5);
    PhysicsWorld& scene = host.System<PhysicsWorld>();
    // One Bullet object for each of the floor, the ball and the trigger, the last of which has no
    // Rigidbody.
    EXPECT_EQ(scene.bulletObjectCount(), 3);
    for (auto& o : host.objects())
        if (o) host.Destroy(*o);
    // Destroy is given one step to take effect before the counts are read.
    Steps(1);
    EXPECT_EQ(scene.bulletObjectCount(), 0);
    EXPECT_EQ(scene.colliderCount(), 0u);
    EXPECT_EQ(scene.bodyCount(), 0u);
}

}  // namespace
