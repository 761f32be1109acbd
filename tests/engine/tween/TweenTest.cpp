/*
 * Checks easing curves and the tweens that move and rotate objects, with their loops and
 * sequences. Most tests build a tween directly, call Goto with a time in seconds and compare the
 * transform with a known value; the result depends on that time, so they may also jump back. The
 * last two tests hand tweens to the Tweener and let host frames drive them, which adds game time
 * and the removal of tweens that are done.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweener.h"

namespace {

TEST(Ease, EveryCurveAtZeroHalfAndOne) {
    struct Case {
        Ease ease;
        float half;
    };
    // At the half, the In and Out values of a family add up to 1, as in 0.25 + 0.75 for Quad, and
    // the InOut curves pass through 0.5.
    const Case cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},   {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f}, {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    ASSERT_EQ(std::size(cases), EaseNames().size()) << "a curve without a case";
    for (const Case& c : cases) {
        // The enum value is the index into the names, so both have to keep the same order.
        const char* name = EaseNames()[static_cast<size_t>(c.ease)].first;
        SCOPED_TRACE(name);
        // The ends are compared exactly. For an exponential curve this takes more than the usual
        // formula, since 2^(10 * (0 - 1)) is about 0.00098 and not 0.
        EXPECT_EQ(EaseValue(c.ease, 0), 0);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f);
        EXPECT_EQ(EaseValue(c.ease, 1), 1);
    }
}

class TweenTest : public ::testing::Test {
protected:
    Host host;
    // Declared after the host, so it is built after it and destroyed before it.
    Host::Scope scope{host};
    // Makes a new object on each call, which keeps cases in a loop from starting where the last
    // one ended.
    Transform& Object(Vec3 at) {
        GameObject& o = host.CreateGameObject("Moved");
        o.transform().SetPosition(at);
        return o.transform();
    }
};

TEST_F(TweenTest, CatmullRomPathPassesThroughEachPoint) {
    const Vec3 points[] = {{0, 0, 0}, {4, 0, 1}, {5, 2, -3}, {-1, 1, -6}};
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        Transform& t = Object(points[0]);
        // The object's position is the first point and isn't in the list. Three more points make
        // three segments, or four when the path closes back to the start.
        PathTween tween(t, {points[1], points[2], points[3]}, 8, PathType::CatmullRom, closed);
        tween.Goto(0);
        ASSERT_TRUE(tween.path());
        ASSERT_EQ(tween.path()->segmentCount(), closed ? 4u : 3u);
        for (size_t i = 0; i < 4; ++i) {
            // The fraction is a share of the whole path, so times the 8 seconds it gives the
            // moment the point is reached. For the open path, i = 3 is the end of the last
            // segment.
            tween.Goto(8 * tween.path()->FractionAtSegmentStart(i));
            EXPECT_TRUE(ApproximatelyEqual(t.position(), points[i], 1e-4f)) << "point " << i;
        }
        // Between the points the curve bends away from the straight line.
        tween.Goto(8 * (tween.path()->FractionAtSegmentStart(1) + tween.path()->FractionAtSegmentStart(2)) / 2);
        const Vec3 chordMiddle = (points[1] + points[2]) / 2;
        EXPECT_GT(Vec3::Distance(t.position(), chordMiddle), 0.05f);
    }
}

TEST_F(TweenTest, PathIsWalkedAtConstantSpeed) {
    // A 1 unit and a 3 unit leg: half the time is 2 units along, in the second leg.
    Transform& t = Object({0, 0, 0});
    // 4 units in 4 seconds are 1 unit a second. Giving each leg half the time instead would put
    // the object at (1, 0, 0) after 2 seconds, not at (1, 1, 0).
    PathTween tween(t, {{1, 0, 0}, {1, 3, 0}}, 4, PathType::Linear, false);
    tween.Goto(2);
    EXPECT_TRUE(ApproximatelyEqual(t.position(), {1, 1, 0}, 1e-5f));
    tween.Goto(1);
    EXPECT_TRUE(ApproximatelyEqual(t.position(), {1, 0, 0}, 1e-5f));

    // On a curve, equal times cover nearly equal lengths (to what 10 steps a segment can measure).
    Transform& curved = Object({0, 0, 0});
    PathTween round(curved, {{10, 0, 5}, {0, 0, 10}, {-10, 0, 5}}, 1, PathType::CatmullRom, true);
    round.Goto(0);
    // The duration is 1, so each of 50 equal steps in time should cover a fiftieth of the length.
    const float step = round.path()->length() / 50;
    Vec3 last = curved.position();
    for (int i = 1; i <= 50; ++i) {
        round.Goto(i / 50.0);
        EXPECT_NEAR(Vec3::Distance(last, curved.position()), step, step * 0.1f) << "step " << i;
        last = curved.position();
    }
}

TEST_F(TweenTest, CubicBezierTakesHandlesInThrees) {
    Transform& t = Object({0, 0, 0});
    // One curved segment, then a lone point reached straight.
    PathTween tween(t, {{0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {8, 0, 0}}, 1, PathType::CubicBezier, false);
    // The first two points are handles and the third ends the curve; the fourth is left over and
    // makes a straight segment. With a duration of 1, a fraction of the path is also a time.
    tween.Goto(0);
    ASSERT_EQ(tween.path()->segmentCount(), 2u);
    tween.Goto(tween.path()->FractionAtSegmentStart(1));
    EXPECT_TRUE(ApproximatelyEqual(t.position(), {4, 0, 0}, 1e-4f));
    tween.Goto(1);
    EXPECT_TRUE(ApproximatelyEqual(t.position(), {8, 0, 0}, 1e-5f));
}

TEST_F(TweenTest, LoopKinds) {
    struct Case {
        const char* what;
        LoopType type;
        double at;
        Vec3 expected;
    };
    // A 2 s straight move from (0,0,0) to (4,0,0).
    const Case cases[] = {
        {"restart, mid second loop", LoopType::Restart, 3, {2, 0, 0}},
        {"yoyo at the end of the first loop", LoopType::Yoyo, 2, {4, 0, 0}},
        {"yoyo back at the start after two loops", LoopType::Yoyo, 4, {0, 0, 0}},
        {"yoyo on its way back", LoopType::Yoyo, 3, {2, 0, 0}},
        {"incremental carries on", LoopType::Incremental, 5, {10, 0, 0}},
    };
    // At 3 seconds the second loop is half done, so x is 2 in either direction. At 5, an
    // incremental tween has two full loops of 4 behind it and half of a third, 8 + 2 = 10. A yoyo
    // at exactly 2 still stands at the far end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform& t = Object({0, 0, 0});
        PathTween tween(t, {{4, 0, 0}}, 2, PathType::Linear, false);
        tween.SetLoops(-1, c.type);
        tween.Goto(c.at);
        EXPECT_TRUE(ApproximatelyEqual(t.position(), c.expected, 1e-5f));
        EXPECT_FALSE(tween.done()) << "endless";
    }
}

TEST_F(TweenTest, IncrementalRotationAddsItsChangeEachLoop) {
    Transform& t = Object({0, 0, 0});
    RotationTween tween(t, Vec3{0, 90, 0}, 1);
    tween.SetLoops(-1, LoopType::Incremental);
    // The angle is 90 degrees times the time: 7.5 gives 675, which is 315 after a full turn.
    const struct {
        double at;
        float yaw;
    } cases[] = {{0.5, 45}, {1, 90}, {2, 180}, {2.5, 225}, {3, 270}, {7.5, 315}};
    for (const auto& c : cases) {
        tween.Goto(c.at);
        EXPECT_TRUE(ApproximatelyEqual(t.rotation(), Quaternion::Euler(0, c.yaw, 0), 1e-4f)) << "at " << c.at;
    }
    // Back to an earlier time still gives that time's rotation.
    tween.Goto(1.5);
    EXPECT_TRUE(ApproximatelyEqual(t.rotation(), Quaternion::Euler(0, 135, 0), 1e-4f));
}

TEST_F(TweenTest, RotationTurnsTheShortWay) {
    Transform& t = Object({0, 0, 0});
    t.SetRotation(Quaternion::Euler(0, 350, 0));
    // From 350 to 10 the short way is 20 degrees, so half of it ends at 360, the same as no
    // rotation.
    RotationTween tween(t, Vec3{0, 10, 0}, 1);
    tween.Goto(0.5);
    EXPECT_TRUE(ApproximatelyEqual(t.rotation(), Quaternion::Identity(), 1e-4f)) << "through 0, not 180";
}

TEST_F(TweenTest, SequencePlaysItemsFromTheirInsertTimes) {
    Transform& t = Object({0, 0, 0});
    Sequence sequence;
    sequence.Insert(1, std::make_shared<RotationTween>(t, Vec3{0, 90, 0}, 2));
    EXPECT_FLOAT_EQ(sequence.duration(), 3);
    sequence.SetLoops(-1, LoopType::Yoyo);
    // The item fills seconds 1 to 3, and every second loop runs backwards. 4 is one second into
    // the second loop, so the sequence stands at 3 - 1 = 2, halfway through the item; 8 is two
    // seconds into the third loop and gives the same angle.
    const struct {
        double at;
        float yaw;
    } cases[] = {{0.5, 0}, {2, 45}, {3, 90}, {4, 45}, {5, 0}, {6, 0}, {8, 45}};
    for (const auto& c : cases) {
        sequence.Goto(c.at);
        EXPECT_TRUE(ApproximatelyEqual(t.rotation(), Quaternion::Euler(0, c.yaw, 0), 1e-4f)) << "at " << c.at;
    }
}

TEST_F(TweenTest, HostAdvancesTweensInScaledTimeAndDropsThemWhenDone) {
    Transform& t = Object({0, 0, 0});
    Tweener& tweener = host.System<Tweener>();
    tweener.Path(t, {{6, 0, 0}}, 1, PathType::Linear, false);
    // 30 frames of 1/60 second are half of the 1 second move, so x is 3.
    host.Frames(30, 1.0f / 60);
    EXPECT_NEAR(t.position().x, 3, 1e-3f);

    Time::SetTimeScale(0);
    host.Frames(30, 1.0f / 60);
    EXPECT_NEAR(t.position().x, 3, 1e-3f) << "held while game time stands";
    Time::SetTimeScale(2);
    // At double speed, 15 frames count as 15 / 60 * 2 = 0.5 seconds, the half still to go.
    host.Frames(15, 1.0f / 60);
    EXPECT_NEAR(t.position().x, 6, 1e-3f);
    EXPECT_EQ(tweener.runningCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenQuietly) {
    Transform& t = Object({0, 0, 0});
    Tweener& tweener = host.System<Tweener>();
    auto path = tweener.Path(t, {{6, 0, 0}}, 1, PathType::Linear, false);
    // Both tweens loop without end, so it takes the loss of the target to finish them.
    path->SetLoops(-1, LoopType::Yoyo);
    auto sequence = tweener.NewSequence();
    sequence->Insert(0, std::make_shared<RotationTween>(t, Vec3{0, 90, 0}, 1)).SetLoops(-1, LoopType::Yoyo);
    host.Frames(10);
    host.Destroy(t.gameObject());
    // Gives the tweener frames in which to find the target gone. The pointers held here keep both
    // tweens readable after it has dropped them.
    host.Frames(2);
    EXPECT_TRUE(path->done());
    EXPECT_TRUE(sequence->done());
    EXPECT_EQ(tweener.runningCount(), 0u);
}

}  // namespace
