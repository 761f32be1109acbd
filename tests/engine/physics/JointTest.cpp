#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

class JointTest : public PhysicsFixture {
protected:
    // A ball hanging 2 below a pivot at (x, 10, 0), free to swing about z.
    HingeJoint& Pendulum(float x, bool limits) {
        Rigidbody& bob = Ball("Bob", {x, 8, 0});
        HingeJoint& hinge = bob.gameObject().AddComponent<HingeJoint>();
        hinge.anchor = {0, 2, 0};
        hinge.axis = {0, 0, 1};
        hinge.useLimits = limits;
        hinge.minAngle = -20;
        hinge.maxAngle = 20;
        return hinge;
    }
};

TEST_F(JointTest, HingeSwingsAboutItsAxisWithinItsLimits) {
    for (bool limits : {false, true}) {
        SCOPED_TRACE(limits ? "limited to 20 degrees" : "free");
        const float x = limits ? 20.0f : 0.0f;
        HingeJoint& hinge = Pendulum(x, limits);
        Rigidbody& bob = *hinge.GetComponent<Rigidbody>();
        Steps(1);
        ASSERT_TRUE(hinge.connected());
        bob.AddForce({8, 0, 0}, ForceMode::VelocityChange);
        float widest = 0;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            const Vec3 at = bob.transform().position();
            EXPECT_NEAR(Vec3::Distance(at, {x, 10, 0}), 2, 0.05f) << "held at the pivot's distance";
            EXPECT_NEAR(at.z, 0, 0.01f) << "only about the axis";
            widest = std::max(widest, std::fabs(std::atan2(at.x - x, 10 - at.y)) * Mathf::Rad2Deg);
        }
        if (limits) EXPECT_LT(widest, 25.0f);
        else EXPECT_GT(widest, 60.0f);
        host.DestroyImmediate(bob.gameObject());
    }
}

// A course's swing was made in the step after its body was put in place, while Bullet still had
// the body where it was before: the hinge then hung the block over the start of the course.
TEST_F(JointTest, AJointMadeRightAfterItsBodyWasMovedHoldsItWhereItWasPut) {
    Rigidbody& bob = Ball("Bob", {0, 8, 0});
    Steps(1);
    bob.transform().SetPosition({30, 8, 0});
    HingeJoint& hinge = bob.gameObject().AddComponent<HingeJoint>();
    hinge.anchor = {0, 2, 0};
    hinge.axis = {0, 0, 1};
    Steps(50);
    ASSERT_TRUE(hinge.connected());
    EXPECT_LT(Vec3::Distance(bob.transform().position(), {30, 8, 0}), 0.1f) << "hangs at rest under its pivot";
}

TEST_F(JointTest, FixedJointHoldsABodyInPlace) {
    Rigidbody& held = Ball("Held", {0, 5, 0});
    held.gameObject().AddComponent<FixedJoint>();
    Rigidbody& free = Ball("Free", {5, 5, 0});
    Steps(50);
    EXPECT_NEAR(held.transform().position().y, 5, 0.05f);
    EXPECT_LT(free.transform().position().y, 0);
}

TEST_F(JointTest, BodyLeavingTheWorldDropsItsJointsAndTheyComeBack) {
    Rigidbody& anchorBody = Ball("Anchor", {0, 10, 0}, false);
    anchorBody.isKinematic = true;
    Rigidbody& bob = Ball("Bob", {0, 8, 0});
    HingeJoint& hinge = bob.gameObject().AddComponent<HingeJoint>();
    hinge.connectedBody = &anchorBody;
    hinge.anchor = {0, 2, 0};
    hinge.axis = {0, 0, 1};
    Steps(5);
    ASSERT_TRUE(hinge.connected());
    anchorBody.gameObject().SetActive(false);
    EXPECT_FALSE(hinge.connected()) << "let go with the body";
    Steps(5);
    anchorBody.gameObject().SetActive(true);
    bob.transform().SetPosition({0, 8, 0});
    bob.SetVelocity(Vec3::Zero());
    Steps(2);  // the body joins Bullet again in the first step, the joint in the next
    EXPECT_TRUE(hinge.connected());
    host.DestroyImmediate(anchorBody.gameObject());
    EXPECT_FALSE(hinge.connected());
    Steps(5);  // and nothing refers to the gone body
}

}  // namespace
