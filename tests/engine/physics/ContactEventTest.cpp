/*
 * Checks which contact and trigger events reach which objects, in which step and with what data.
 * EventRecorder components log what their object hears; the tests set up a meeting, step the world
 * and then compare the logs of both sides. Covered are the enter, stay, exit sequence, child
 * colliders, static and kinematic pairs, disabling, destruction inside a handler, sleep, and
 * listeners added while a contact is going on. Enter and exit must come once for each meeting, and
 * the exit must reach a survivor even when the other side has gone.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "EventRecorder.h"
#include "PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using PhysicsEvents = PhysicsFixture;

// Steps that follow one another, one apart.
bool Consecutive(const std::vector<uint64_t>& steps) {
    // An empty or one-element list passes, so callers check the size themselves. Steps 3, 4, 5
    // pass; 3, 5 do not.
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i] != steps[i - 1] + 1) return false;
    return true;
}

TEST_F(PhysicsEvents, BodyPassingThroughATriggerEntersOnceStaysEachStepAndExitsOnce) {
    BoxCollider& gate = StaticBox("gate", {0, 0, 0}, {2, 2, 2});
    gate.SetIsTrigger(true);
    auto& gateLog = gate.gameObject().AddComponent<EventRecorder>();
    Rigidbody& runner = Ball("runner", {-4, 0, 0}, false);
    auto& runnerLog = runner.gameObject().AddComponent<EventRecorder>();
    runner.SetVelocity({5, 0, 0});
    // The ball needs 25 steps to reach the gate and 30 to cross it, so 120 leave plenty of time
    // for a wrong second enter or exit to show.
    Steps(120);

    for (EventRecorder* log : {&gateLog, &runnerLog}) {
        ASSERT_EQ(log->Count("TriggerEnter"), 1);
        ASSERT_EQ(log->Count("TriggerExit"), 1);
        uint64_t enter = log->Steps("TriggerEnter")[0], exit = log->Steps("TriggerExit")[0];
        auto stays = log->Steps("TriggerStay");
        // Inside while |x| < 1.5: 3 m at 5 m/s is 30 steps.
        EXPECT_NEAR(static_cast<double>(exit - enter), 30, 1);
        // The steps of the enter and the exit send no stay. Entering at step 26 and leaving at 56
        // gives 29 stays, 27 to 55.
        ASSERT_EQ(stays.size(), exit - enter - 1);
        EXPECT_EQ(stays.front(), enter + 1);
        EXPECT_TRUE(Consecutive(stays));
        EXPECT_EQ(log->Count("CollisionEnter"), 0) << "a trigger does not collide";
    }
    EXPECT_EQ(gateLog.entries[0].other, "runner");
    EXPECT_EQ(runnerLog.entries[0].other, "gate");
    EXPECT_NEAR(runner.velocity().x, 5, 1e-5f) << "a trigger does not push";
}

TEST_F(PhysicsEvents, ContactEntersAndExitsOnBothObjectsWithTheirView) {
    BoxCollider& floor = StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& floorLog = floor.gameObject().AddComponent<EventRecorder>();
    Rigidbody& ball = Ball("ball", {0, 2, 0});
    auto& ballLog = ball.gameObject().AddComponent<EventRecorder>();
    Steps(60);

    ASSERT_EQ(ballLog.Count("CollisionEnter"), 1);
    ASSERT_EQ(floorLog.Count("CollisionEnter"), 1);
    EXPECT_GT(ballLog.Count("CollisionStay"), 20);
    // Refers into the log itself, so it is read before further steps add entries.
    const Collision& seenByBall = ballLog.entries[0].collision;
    EXPECT_EQ(seenByBall.gameObject, &floor.gameObject());
    EXPECT_EQ(seenByBall.collider, &floor);
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    ASSERT_GT(seenByBall.contactCount(), 0);
    EXPECT_GT(seenByBall.GetContact(0).normal.y, 0.99f) << "from the floor towards the ball";
    EXPECT_NEAR(seenByBall.GetContact(0).point.y, 0, 0.05f);
    EXPECT_LT(seenByBall.relativeVelocity.y, -4.0f) << "falling at about 5.4 m/s when it met";
    EXPECT_GT(seenByBall.impulse.y, 0);
    // The floor's view of the same contact is mirrored: the normal and the relative velocity have
    // the opposite sign, and the other side now has a body.
    const Collision& seenByFloor = floorLog.entries[0].collision;
    EXPECT_EQ(seenByFloor.rigidbody, &ball);
    EXPECT_EQ(seenByFloor.transform, &ball.transform());
    EXPECT_LT(seenByFloor.GetContact(0).normal.y, -0.99f);
    EXPECT_GT(seenByFloor.relativeVelocity.y, 4.0f);

    // At 8 m/s upwards the ball is still rising after 20 steps (0.4 s), so the exit can't be
    // followed by a second enter.
    ball.AddForce({0, 8, 0}, ForceMode::VelocityChange);
    Steps(20);
    EXPECT_EQ(ballLog.Count("CollisionExit"), 1);
    EXPECT_EQ(floorLog.Count("CollisionExit"), 1);
    EXPECT_EQ(ballLog.Count("CollisionEnter"), 1);
}

TEST_F(PhysicsEvents, ChildColliderReportsToItsObjectAndItsBodysObject) {
    BoxCollider& floor = StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& floorLog = floor.gameObject().AddComponent<EventRecorder>();
    GameObject& root = Make("character", {0, 1, 0});
    GameObject& foot = Make("foot", {0, 1, 0});
    foot.transform().SetParent(&root.transform());
    SphereCollider& footCollider = foot.AddComponent<SphereCollider>();
    // The body sits on the root while the only collider is on the foot, so one contact concerns
    // two objects, and each recorder must hear it once.
    root.AddComponent<Rigidbody>();
    auto& rootLog = root.AddComponent<EventRecorder>();
    auto& footLog = foot.AddComponent<EventRecorder>();
    Steps(40);

    EXPECT_EQ(rootLog.Count("CollisionEnter"), 1);
    EXPECT_EQ(footLog.Count("CollisionEnter"), 1);
    ASSERT_EQ(floorLog.Count("CollisionEnter"), 1);
    const Collision& c = floorLog.entries[0].collision;
    EXPECT_EQ(c.collider, &footCollider);
    EXPECT_EQ(c.gameObject, &root) << "the body's object";
    // The floor's collision names the root as gameObject, but the collider, and the name recorded
    // from it, are the foot's.
    EXPECT_EQ(floorLog.entries[0].other, "foot");
}

TEST_F(PhysicsEvents, StaticAndKinematicThingsGiveNoContactsButKinematicTriggersDo) {
    // The walls overlap each other and the mover on purpose: none of these pairs has a dynamic
    // body, so no collision may be reported.
    auto& staticLog = StaticBox("wall", {0, 0, 0}, {2, 2, 2}).gameObject().AddComponent<EventRecorder>();
    auto& otherStaticLog = StaticBox("wall 2", {0.5f, 0, 0}, {2, 2, 2}).gameObject().AddComponent<EventRecorder>();
    GameObject& mover = Make("mover", {0, 0.5f, 0});
    mover.AddComponent<BoxCollider>();
    mover.AddComponent<Rigidbody>().isKinematic = true;
    auto& moverLog = mover.AddComponent<EventRecorder>();
    GameObject& zone = Make("zone", {0, 0.5f, 0});
    zone.AddComponent<SphereCollider>().SetIsTrigger(true);
    auto& zoneLog = zone.AddComponent<EventRecorder>();
    // Its top is at -0.3, below the mover's bottom at 0, so it touches static walls only and the
    // mover's trigger count stays at 1.
    GameObject& staticZone = Make("static zone", {0.5f, -0.8f, 0});
    staticZone.AddComponent<SphereCollider>().SetIsTrigger(true);
    auto& staticZoneLog = staticZone.AddComponent<EventRecorder>();
    Steps(5);

    EXPECT_TRUE(staticLog.entries.empty());
    EXPECT_TRUE(otherStaticLog.entries.empty());
    EXPECT_EQ(moverLog.Count("CollisionEnter"), 0);
    EXPECT_EQ(moverLog.Count("TriggerEnter"), 1) << "the kinematic body in the zone";
    EXPECT_EQ(zoneLog.Count("TriggerEnter"), 1);
    // Five steps: one enter, then four stays. The zone overlaps the walls too, but they add
    // nothing to its counts.
    EXPECT_EQ(zoneLog.Count("TriggerStay"), 4);
    EXPECT_TRUE(staticZoneLog.entries.empty()) << "a static trigger over static walls";
}

TEST_F(PhysicsEvents, DeactivatingOrDisablingEndsThePairWithAnExitAtOnce) {
    StaticBox("zone", {0, 0, 0}, {4, 4, 4}).SetIsTrigger(true);
    auto& zoneLog = host.FindByName("zone")->AddComponent<EventRecorder>();
    Rigidbody& ball = Ball("ball", {0, 0, 0}, false);
    auto& ballLog = ball.gameObject().AddComponent<EventRecorder>();
    Steps(3);
    ASSERT_EQ(zoneLog.Count("TriggerEnter"), 1);

    ball.gameObject().SetActive(false);
    // Checked without a step in between: the exit is sent from within SetActive, not by the next
    // simulation step.
    EXPECT_EQ(zoneLog.Count("TriggerExit"), 1);
    EXPECT_EQ(ballLog.Count("TriggerExit"), 0) << "an inactive object hears nothing";
    Steps(3);
    // The steps after it must not report the same exit again.
    EXPECT_EQ(zoneLog.Count("TriggerExit"), 1);
    ball.gameObject().SetActive(true);
    Steps(1);
    // Coming back inside the zone counts as a new meeting, with its own enter.
    EXPECT_EQ(zoneLog.Count("TriggerEnter"), 2);

    // A disabled collider leaves too; the other components of its object still hear the exit.
    ball.GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(zoneLog.Count("TriggerExit"), 2);
    EXPECT_EQ(ballLog.Count("TriggerExit"), 1);
}

// Destroys what it touches, at once.
class DestroyWhatTouches : public Component {
public:
    // The other object is gone before this handler returns, while the same contact may still have
    // listeners to reach. Event delivery must not touch it afterwards.
    void OnCollisionEnter(const Collision& c) override { host().DestroyImmediate(*c.gameObject); }
};

// Destroys its own object at the end of the frame and leaves a new crate behind.
class VanishOnContact : public Component {
public:
    // Points to a counter in the test, because this component dies with its object and the count
    // is read later. It must be set before the first contact.
    int* calls = nullptr;
    void OnCollisionEnter(const Collision&) override {
        ++*calls;
        GameObject& crate = host().CreateGameObject("left behind");
        crate.transform().SetPosition(transform().position() + Vec3(0, 3, 0));
        crate.AddComponent<BoxCollider>();
        crate.AddComponent<Rigidbody>();
        // Takes effect only at the end of the frame, so the object is still there for the rest of
        // this handler.
        Destroy(gameObject());
    }
    // Counts as well, so an event delivered after the destruction would push the total above 1.
    void OnCollisionStay(const Collision&) override { ++*calls; }
};

TEST_F(PhysicsEvents, DestroyingObjectsInAContactHandlerIsSafe) {
    BoxCollider& floor = StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    floor.gameObject().AddComponent<DestroyWhatTouches>();
    // Added after the destroying component on the same object. Whether it still hears the enter is
    // left open, so the check below accepts none or one.
    auto& floorLog = floor.gameObject().AddComponent<EventRecorder>();
    Rigidbody& doomed = Ball("doomed", {0, 1, 0});
    doomed.gameObject().AddComponent<EventRecorder>();
    // A Ref turns false when its object is destroyed, so it can be tested afterwards, unlike the
    // plain reference doomed.
    Ref<GameObject> doomedRef(doomed.gameObject());

    int vanishCalls = 0;
    // Away from the floor, which would destroy it first.
    Rigidbody& vanishing = Ball("vanishing", {20, 0.6f, 0});
    vanishing.gameObject().AddComponent<VanishOnContact>().calls = &vanishCalls;
    StaticBox("pedestal", {20, -0.5f, 0}, {1, 1, 1});
    Steps(30);

    EXPECT_FALSE(doomedRef) << "destroyed inside the floor's handler";
    EXPECT_LE(floorLog.Count("CollisionEnter"), 1);
    EXPECT_EQ(vanishCalls, 1) << "nothing more once it was destroyed";
    EXPECT_EQ(host.FindByName("vanishing"), nullptr);
    GameObject* crate = host.FindByName("left behind");
    ASSERT_NE(crate, nullptr);
    // The crate starts about 3.5 up, 3 above the ball at contact, so being below 3 means it has
    // fallen.
    EXPECT_LT(crate->transform().position().y, 3.0f) << "the crate made in the handler simulates";
    // Only the crate's body is left. The floor and the pedestal are colliders without a Rigidbody,
    // and both balls are gone.
    EXPECT_EQ(host.System<PhysicsWorld>().bodyCount(), 1u);
}

TEST_F(PhysicsEvents, ExitReachesTheSurvivorWhenTheOtherIsDestroyed) {
    BoxCollider& floor = StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& floorLog = floor.gameObject().AddComponent<EventRecorder>();
    Rigidbody& ball = Ball("ball", {0, 0.5f, 0});
    Steps(5);
    ASSERT_EQ(floorLog.Count("CollisionEnter"), 1);
    host.Destroy(ball.gameObject());
    Steps(1);
    EXPECT_EQ(floorLog.Count("CollisionExit"), 1);
    // More steps after the exit: neither a repeated exit nor a new enter may follow from the
    // destroyed ball.
    Steps(5);
    EXPECT_EQ(floorLog.Count("CollisionExit"), 1);
    EXPECT_EQ(floorLog.Count("CollisionEnter"), 1);
}

TEST_F(PhysicsEvents, SleepingBodiesSendNoStayButKeepTheirContact) {
    BoxCollider& floor = StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& floorLog = floor.gameObject().AddComponent<EventRecorder>();
    Rigidbody& ball = Ball("ball", {0, 0.5f, 0});
    Steps(200);
    ASSERT_TRUE(ball.IsSleeping());
    // Remembered while the ball sleeps: 20 more steps must leave it unchanged, and without an
    // exit, since the two still touch.
    int stays = floorLog.Count("CollisionStay");
    Steps(20);
    EXPECT_EQ(floorLog.Count("CollisionStay"), stays);
    EXPECT_EQ(floorLog.Count("CollisionExit"), 0);
    ball.WakeUp();
    Steps(2);
    EXPECT_GT(floorLog.Count("CollisionStay"), stays);
    // Waking goes on with the old contact: stays resume, but there is no second enter.
    EXPECT_EQ(floorLog.Count("CollisionEnter"), 1);
}

// Hears contacts only through the handlers of the class it derives from.
class InheritedRecorder : public EventRecorder {};

TEST_F(PhysicsEvents, HandlersAreHeardOnComponentsAddedMidContactAndThroughABaseClassOnly) {
    BoxCollider& gate = StaticBox("gate", {0, 0, 0}, {4, 4, 4});
    gate.SetIsTrigger(true);
    Ball("runner", {0, 0, 0}, false);
    Steps(3);
    GameObject& object = gate.gameObject();
    // Added after the pair began, so it missed the enter and gets one stay for each of the two
    // steps. Its handlers are all inherited, and they must be found as well.
    auto& late = object.AddComponent<InheritedRecorder>();
    Steps(2);
    EXPECT_EQ(late.Count("TriggerStay"), 2) << "a pair already going on reaches a newcomer with stays";
    EXPECT_EQ(late.Count("TriggerEnter"), 0);
    host.DestroyImmediate(late);
    // Steps with no listener on the object, so the next recorder shows that removing one and
    // adding another keeps events coming.
    Steps(2);
    auto& again = object.AddComponent<EventRecorder>();
    Steps(1);
    EXPECT_EQ(again.Count("TriggerStay"), 1) << "the object still counts its listeners right";
    host.DestroyImmediate(again);
    object.AddComponent<Rigidbody>().isKinematic = true;
    Steps(2);
    // The recorders are gone, leaving only a collider and a Rigidbody, so the object no longer
    // counts as one that wants contact events.
    EXPECT_FALSE(object.hasContactHearers()) << "physics components have no handlers";

    // A collision that began while nobody in the host listened: a newcomer gets stays with points.
    BoxCollider& floor = StaticBox("floor", {20, -0.5f, 0}, {4, 1, 4});
    Ball("ball", {20, 0.5f, 0});
    Steps(5);
    auto& floorLog = floor.gameObject().AddComponent<EventRecorder>();
    Steps(1);
    ASSERT_EQ(floorLog.Count("CollisionStay"), 1);
    EXPECT_EQ(floorLog.Count("CollisionEnter"), 0);
    // Contact points must be there even though nothing listened when the contact began.
    EXPECT_GT(floorLog.entries[0].collision.contactCount(), 0);
}

}  // namespace
