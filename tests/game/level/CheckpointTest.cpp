/*
 * Tests which place a Checkpoint hands out for a respawn, and when a Player takes a checkpoint or
 * returns to one. The first tests call GetEmptySpawnPos directly on volumes from MakeCheckpoint
 * and block points with Occupy. The later ones move a Player through the volumes, read its
 * lastCheckPoint, and drop it into the DeadLine volume to see where it is put back. A checkpoint
 * has to live through a frame before spawnPos is read, because Start fills that list from the
 * children.
 */
#include <gtest/gtest.h>

#include <array>

#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;

namespace {

class CheckpointTest : public CharacterWorld {
protected:
    static constexpr int kCharacterLayer = 10;
    static constexpr int kDeadLineLayer = 12;
    static constexpr int kVolumeLayer = 2;  // trigger volumes stay out of the ground probe's layers

    // A checkpoint volume with three spawn points in a row across the course at z.
    Checkpoint& MakeCheckpoint(float z, float x = 0) {
        BoxCollider& volume = Box("CheckPoint", {x, 1, z}, {8, 3, 2}, kVolumeLayer, true, "CheckPoint");
        for (int i = 0; i < 3; ++i) {
            GameObject& point = host.CreateGameObject("SpawnPoint");
            point.transform().SetParent(&volume.transform());
            point.transform().SetPosition({x - 2 + 2.0f * i, 0.5f, z});
        }
        // Added after the three points have been parented, since Start collects only the children
        // present at that time.
        auto& checkpoint = volume.gameObject().AddComponent<Checkpoint>();
        host.Frame(kStep);  // Start takes the children
        return checkpoint;
    }
    // Something standing on a spawn point: a solid box on the given layer.
    void Occupy(Vec3 at, int layer = kCharacterLayer) {
        // The box spans 0.6 to 1.0 above the point and is 0.4 wide, while neighbouring points are
        // 2 apart, so one blocker covers one point.
        Box("Blocker", at + Vec3{0, 0.8f, 0}, {0.4f, 0.4f, 0.4f}, layer);
    }
    // The volume reaches 200 to each side of x = 0 and its top is at y -29, so a character dropped
    // at x 150 still falls into it.
    void DeadLine() { Box("DeadLine", {0, -30, -50}, {400, 2, 400}, kDeadLineLayer, true, "DeadLine"); }
    static Vec3 PointAt(const Checkpoint& c, int i) { return c.spawnPos[static_cast<size_t>(i)]->position(); }
};

TEST_F(CheckpointTest, HandsOutTheFirstFreeSpawnPointOrOneAboveTheGroup) {
    struct Case {
        const char* name;
        std::array<bool, 3> occupied;
        int otherLayerAt;  // a collider on another layer at this point, -1 none
        int expected;      // index of the point handed out, -1 for above the group
    };
    const Case cases[] = {
        {"all free: the first, though later ones are free too", {false, false, false}, -1, 0},
        {"first two taken", {true, true, false}, -1, 2},
        {"all taken", {true, true, true}, -1, -1},
        {"course geometry never occupies", {false, false, false}, 0, 0},
    };
    float z = -10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases stand at z -30, -50, -70 and -90, far enough apart that blockers left by one
        // do not reach the points of the next.
        Checkpoint& checkpoint = MakeCheckpoint(z -= 20);
        ASSERT_EQ(checkpoint.spawnPos.size(), 3u);
        for (int i = 0; i < 3; ++i)
            if (c.occupied[static_cast<size_t>(i)]) Occupy(PointAt(checkpoint, i));
        if (c.otherLayerAt >= 0) Occupy(PointAt(checkpoint, c.otherLayerAt), 0);

        // Above the group means the x of the first point, the z of the second and 2 above its
        // height: (-2, 2.5, -70) for the third case.
        const Vec3 expected = c.expected >= 0 ? PointAt(checkpoint, c.expected)
                                              : Vec3{PointAt(checkpoint, 0).x, PointAt(checkpoint, 1).y + 2,
                                                     PointAt(checkpoint, 1).z};
        EXPECT_TRUE(ApproximatelyEqual(checkpoint.GetEmptySpawnPos(), expected));
    }
}

TEST_F(CheckpointTest, AFreedPointIsHandedOutAgainAndLateChildrenAreNotSeen) {
    Checkpoint& checkpoint = MakeCheckpoint(-10);
    GameObject& late = host.CreateGameObject("LatePoint");
    late.transform().SetParent(&checkpoint.transform());
    EXPECT_EQ(checkpoint.spawnPos.size(), 3u);

    Occupy(PointAt(checkpoint, 0));
    GameObject* blocker = host.FindByName("Blocker");
    EXPECT_TRUE(ApproximatelyEqual(checkpoint.GetEmptySpawnPos(), PointAt(checkpoint, 1)));
    host.Destroy(*blocker);
    // Destroy does not act at once; the step lets the blocker and its collider go before the point
    // is probed again.
    Steps(1);
    EXPECT_TRUE(ApproximatelyEqual(checkpoint.GetEmptySpawnPos(), PointAt(checkpoint, 0)));
}

TEST_F(CheckpointTest, TooFewSpawnPointsStillGiveAPlace) {
    BoxCollider& volume = Box("CheckPoint", {0, 1, -10}, {8, 3, 2}, kVolumeLayer, true, "CheckPoint");
    auto& empty = volume.gameObject().AddComponent<Checkpoint>();
    Steps(1);
    // With no points at all the place is 2 above the volume itself: y 1 + 2 = 3.
    EXPECT_TRUE(ApproximatelyEqual(empty.GetEmptySpawnPos(), Vec3{0, 3, -10}));

    GameObject& only = host.CreateGameObject("SpawnPoint");
    only.transform().SetPosition({1, 0.5f, -20});
    BoxCollider& single = Box("CheckPoint", {1, 1, -20}, {8, 3, 2}, kVolumeLayer, true, "CheckPoint");
    only.transform().SetParent(&single.transform());
    auto& one = single.gameObject().AddComponent<Checkpoint>();
    Steps(1);
    Occupy({1, 0.5f, -20});
    // With a single blocked point the place is 2 above that point, 0.5 + 2 = 2.5; measured from
    // the volume it would be 3.
    EXPECT_TRUE(ApproximatelyEqual(one.GetEmptySpawnPos(), Vec3{1, 2.5f, -20}));
    EXPECT_TRUE(host.log().Contains("fewer than two spawn points"));
}

TEST_F(CheckpointTest, OnlyCheckpointsFurtherDownTheCourseAreTaken) {
    // Visited in this order; each has its own x so the character stands in one at a time.
    struct Visit {
        float z;
        bool taken;
    };
    // Progress runs towards smaller z. A checkpoint is refused at z 0, at the z already reached
    // (the second -10) and behind it (-5), so the comparison is strict.
    const Visit visits[] = {{5, false}, {0, false}, {-10, true}, {-10, false}, {-5, false}, {-30, true}};
    Player& player = Spawn({-60, 0, 30});
    Checkpoint* expected = nullptr;
    float x = -40;
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.z);
        Checkpoint& checkpoint = MakeCheckpoint(v.z, x += 10);
        player.transform().SetPosition({x, 0.2f, v.z});
        player.body()->SetVelocity(Vec3::Zero());
        Steps(2);
        if (v.taken) expected = &checkpoint;
        EXPECT_EQ(player.lastCheckPoint.Get(), expected);
    }
    EXPECT_FLOAT_EQ(player.lastCheckPointZpos, -30);
}

TEST_F(CheckpointTest, FallIntoADeadLineRespawnsAtTheLastCheckpoint) {
    DeadLine();
    Checkpoint& checkpoint = MakeCheckpoint(-10);
    Player& player = Spawn({0, 0.2f, -10});
    Steps(2);
    ASSERT_EQ(player.lastCheckPoint.Get(), &checkpoint);

    struct Case {
        int occupiedPoints;  // the first n spawn points are taken
        Vec3 expected;
    };
    const Vec3 p0 = PointAt(checkpoint, 0), p1 = PointAt(checkpoint, 1), p2 = PointAt(checkpoint, 2);
    // The cases build on each other: the first blocks point 0, the second adds points 1 and 2
    // through the running occupied count.
    const Case cases[] = {{1, p1}, {3, {p0.x, p1.y + 2, p1.z}}};
    int occupied = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occupiedPoints);
        // Off the edge of the course, turned away, falling.
        player.transform().SetPositionAndRotation({150, -20, -10}, Quaternion::Euler(0, 90, 0));
        const std::array<Vec3, 3> points{p0, p1, p2};
        for (; occupied < c.occupiedPoints; ++occupied) Occupy(points[static_cast<size_t>(occupied)]);
        // The player is put at y -20 and can only fall from there, so a height above -5 means that
        // it was placed again.
        ASSERT_TRUE(StepUntil([&] { return player.transform().position().y > -5; }, 100)) << "never respawned";
        EXPECT_TRUE(ApproximatelyEqual(player.transform().position(), c.expected, 0.05f));
        EXPECT_NEAR(player.transform().eulerAngles().y, 180, 0.01f);
        EXPECT_LT(player.body()->velocity().Magnitude(), 0.5f) << "stopped before being placed";
    }
}

TEST_F(CheckpointTest, FallBeforeAnyCheckpointStartsAgainWhereTheCharacterBegan) {
    DeadLine();
    Player& player = Spawn({3, 0.2f, 10});
    Steps(2);
    ASSERT_FALSE(player.lastCheckPoint);
    player.transform().SetPosition({150, -20, 0});
    ASSERT_TRUE(StepUntil([&] { return player.transform().position().y > -5; }, 100));
    // With no checkpoint taken, the fallback is the place that was given to Spawn.
    EXPECT_TRUE(ApproximatelyEqual(player.transform().position(), {3, 0.2f, 10}, 0.05f));
    EXPECT_TRUE(host.log().Contains("before taking any checkpoint"));
}

}  // namespace
