/*
 * Tests the moving and reacting pieces of the courses: shuttles, pads, fans, ramps, elevators,
 * cheese, barrels, swings, spawners and hex tiles. Where timing matters, a test keeps its bodies
 * far from the piece and calls OnTriggerEnter, OnTriggerExit or OnCollisionEnter itself, so it
 * decides when each contact happens. Other tests let the physics run and wait for a result with a
 * limit on the number of steps. The last group loads whole scenes and counts or watches the pieces
 * placed in them. Most pieces need one frame after being created, so that Start has run before
 * they are touched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/Collision.h"
#include "engine/ui/RawImage.h"
#include "game/characters/ElevatorHandler.h"
#include "game/level/BallFeature.h"
#include "game/level/Barrels.h"
#include "game/level/Bounce.h"
#include "game/level/Cheeze.h"
#include "game/level/Fan.h"
#include "game/level/HexCookie.h"
#include "game/level/MovingObstacle.h"
#include "game/level/ObjectSpawning.h"
#include "game/level/Ramp.h"
#include "game/level/Swing.h"
#include "game/level/TextureMovement.h"
#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;

namespace {

class LevelObjectsTest : public CharacterWorld {
protected:
    // A loose body tagged as a character, floating where it is put.
    Rigidbody& Runner(Vec3 position, const char* tag = "Player") {
        BoxCollider& box = Box("Runner", position, {1, 1, 1}, 0, false, tag);
        Rigidbody& body = box.gameObject().AddComponent<Rigidbody>();
        // With gravity off, the vertical velocity stays at exactly 0 until something launches the
        // body, which is why the tests can compare it with 0.
        body.useGravity = false;
        body.constraints = RigidbodyConstraints::FreezeRotation;
        return body;
    }
    BotMovement& Bot(Vec3 position) {
        GameObject* made = host.Instantiate(Template{"BotCharacter"}, position, Quaternion::Euler(0, 180, 0));
        EXPECT_TRUE(made);
        host.Frame(kStep);
        return *made->GetComponent<BotMovement>();
    }
    template <typename T>
    T& Built(GameObject& on, void (*set)(T&)) {
        // The component is added and filled in between BeginBuild and EndBuild, so its fields are
        // in place before it comes to life. The setter is a plain function pointer, so a lambda
        // passed here cannot capture anything.
        host.BeginBuild();
        T& c = on.AddComponent<T>();
        set(c);
        host.EndBuild();
        return c;
    }
};

TEST_F(LevelObjectsTest, ShuttleStrokes) {
    struct Case {
        const char* what;
        bool backPowerBoost;
        float leftShift, rightShift;
        std::vector<float> strokeSpeeds;  // the speed of each stroke, starting towards the upper end
    };
    // The boost raises the speed from 2 to 52 on strokes towards the upper end, but not on the
    // very first one. In the last case the block already stands at its upper end, so its first
    // stroke has no length, yet it still counts as one.
    const Case cases[] = {
        {"plain", false, 1, 1, {2, 2, 2, 2, 2}},
        {"back power boost", true, 1, 1, {2, 2, 52, 2, 52, 2}},
        {"boost placed at its upper end", true, 1, 0, {2, 2, 52, 2, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& block = host.CreateGameObject("Shuttle");
        block.transform().SetPosition({0, 30, 0});
        MovingObstacle& shuttle = block.AddComponent<MovingObstacle>();
        // Switched off while the fields are set and on again afterwards, so that the shuttle is
        // enabled with its final shifts.
        shuttle.SetEnabled(false);
        shuttle.BackPowerBoost = c.backPowerBoost;
        shuttle.leftShift = c.leftShift;
        shuttle.rightShift = c.rightShift;
        shuttle.SetEnabled(true);
        std::vector<float> strokes;
        // The first stroke is recorded before any frame runs; each later one is recorded when
        // dirRight flips.
        bool dir = shuttle.dirRight;
        strokes.push_back(shuttle.speed);
        // The limit of 3000 frames is 50 seconds. A shuttle that stops turning leaves the list too
        // short, and the comparison after the loop fails.
        for (int i = 0; i < 3000 && strokes.size() < c.strokeSpeeds.size(); ++i) {
            host.Frame(1.0f / 60);
            const float x = block.transform().position().x;
            // At speed 52 one frame covers about 0.87, a large part of a path only 2 long, so
            // these bounds would catch a stroke that ran past its end.
            EXPECT_GE(x, -c.leftShift - 1e-4f);
            EXPECT_LE(x, c.rightShift + 1e-4f);
            if (shuttle.dirRight != dir) {
                dir = shuttle.dirRight;
                strokes.push_back(shuttle.speed);
            }
        }
        EXPECT_EQ(strokes, c.strokeSpeeds);
        host.DestroyImmediate(block);
    }
}

TEST_F(LevelObjectsTest, ShuttleWithBothShiftsZeroStaysInPlace) {
    GameObject& block = host.CreateGameObject("Shuttle");
    block.transform().SetPosition({3, 30, -2});
    // No shift is set here, so the defaults are what is tested. The block stands away from the
    // origin, so a position computed without its starting place would show.
    Built<MovingObstacle>(block, [](MovingObstacle& m) { m.isForward = true; });
    for (int i = 0; i < 120; ++i) {
        host.Frame(1.0f / 60);
        ASSERT_TRUE(ApproximatelyEqual(block.transform().position(), {3, 30, -2})) << "frame " << i;
    }
}

TEST_F(LevelObjectsTest, PadWithNoWindUpLaunchesFromItsRoutineNotFromTheEntry) {
    BoxCollider& volume = Box("Pad", {0, 30, 0}, {4, 1, 4}, 0, true);
    Bounce& pad = volume.gameObject().AddComponent<Bounce>();
    pad.powerOfBounce = 10;
    pad.recoilTime = 1;
    host.Frame(kStep);
    Rigidbody& runner = Runner({100, 30, 0});
    Collider& collider = *runner.GetComponent<Collider>();
    // The runner floats 100 away from the pad, so this direct call is the only entry the pad sees.
    pad.OnTriggerEnter(collider);
    EXPECT_TRUE(pad.wasUsed);
    EXPECT_EQ(runner.velocity().y, 0) << "not within the entry";
    host.Frames(2, kStep);  // launched after the wait, felt in the next physics step
    EXPECT_NEAR(runner.velocity().y, 10, 0.5f);
}

TEST_F(LevelObjectsTest, PadLaunchesWhoeverIsOnItAtTheEndOfTheWindUp) {
    BoxCollider& volume = Box("Pad", {0, 30, 0}, {4, 1, 4}, 0, true);
    Bounce& pad = volume.gameObject().AddComponent<Bounce>();
    pad.powerOfBounce = 12;
    pad.preparingTime = 0.5f;
    pad.recoilTime = 2;
    host.Frame(kStep);
    // Away from the volume: the test says when each one enters and leaves.
    Rigidbody& first = Runner({100, 30, 0});
    Rigidbody& second = Runner({104, 30, 0});
    Rigidbody& leaver = Runner({108, 30, 0});
    Rigidbody& untagged = Runner({112, 30, 0}, "Untagged");
    // This entry starts the wind-up of 0.5 s. The second runner and the leaver enter at 0.2 s, the
    // leaver goes at 0.3 s, and the check at 0.55 s falls just after the launch.
    pad.OnTriggerEnter(*first.GetComponent<Collider>());
    host.Run(0.2f, kStep);
    pad.OnTriggerEnter(*second.GetComponent<Collider>());
    pad.OnTriggerEnter(*leaver.GetComponent<Collider>());
    pad.OnTriggerEnter(*untagged.GetComponent<Collider>());
    host.Run(0.1f, kStep);
    pad.OnTriggerExit(*leaver.GetComponent<Collider>());
    EXPECT_EQ(first.velocity().y, 0) << "still winding up";
    host.Run(0.25f, kStep);
    EXPECT_NEAR(first.velocity().y, 12, 0.5f);
    EXPECT_NEAR(second.velocity().y, 12, 0.5f) << "launched together";
    EXPECT_EQ(leaver.velocity().y, 0) << "stepped off during the wind-up";
    EXPECT_EQ(untagged.velocity().y, 0);

    // Recoiling: a new entry is listed but sets nothing off.
    first.SetVelocity(Vec3::Zero());
    // The recoil of 2 s began at about 0.5 s, and this run ends at about 1.55 s, so the pad is
    // still recoiling throughout.
    pad.OnTriggerEnter(*leaver.GetComponent<Collider>());
    host.Run(1, kStep);
    EXPECT_EQ(leaver.velocity().y, 0);
    // The first two runners never left, and the leaver has come back, which makes three; the
    // untagged body is not listed.
    EXPECT_EQ(pad.dudes.size(), 3u);
}

TEST_F(LevelObjectsTest, FanBlowsACharacterWhateverItsTag) {
    BotMovement& bot = Bot({0, 0.1f, -20});
    bot.gameObject().tag = "Untagged";
    BoxCollider& box = Box("Fan", {0, 30, 0}, {2, 2, 2});
    Fan& fan = box.gameObject().AddComponent<Fan>();
    // The contact is made by hand with just the object and its body filled in, so the fan has to
    // work from these two.
    Collision touch;
    touch.gameObject = &bot.gameObject();
    touch.rigidbody = bot.GetComponent<Rigidbody>();
    fan.OnCollisionEnter(touch);
    EXPECT_TRUE(bot.isFlying());
    EXPECT_TRUE(bot.launched());
    // The throw shows in the body's velocity only after a physics step.
    Steps(1);
    EXPECT_GT(bot.GetComponent<Rigidbody>()->velocity().y, 3);
    EXPECT_TRUE(StepUntil([&] { return !bot.launched(); }, 400)) << "the throw ends when it lands";
    EXPECT_TRUE(bot.grounded());
}

TEST_F(LevelObjectsTest, APadsThrowLastsUntilTheCharacterLands) {
    BotMovement& bot = Bot({0, 0.1f, -20});
    BoxCollider& volume = Box("Pad", {0, 0.5f, -20}, {4, 1, 4}, 0, true);
    Bounce& pad = volume.gameObject().AddComponent<Bounce>();
    pad.powerOfBounce = 12;
    pad.preparingTime = 0.2f;
    // The long recoil keeps the pad from throwing again if the bot comes down on it, which would
    // hide the end of the first throw.
    pad.recoilTime = 5;
    // Five steps are 0.1 s, half of the wind-up.
    Steps(5);  // on the pad, winding up
    EXPECT_FALSE(bot.launched()) << "not before the throw";
    ASSERT_TRUE(StepUntil([&] { return bot.launched(); }, 50));
    // Ten steps into the flight the throw has to be still on, so it cannot simply end after a step
    // or two.
    Steps(10);
    EXPECT_FALSE(bot.grounded());
    EXPECT_TRUE(bot.launched()) << "still in the air";
    EXPECT_TRUE(StepUntil([&] { return !bot.launched(); }, 400));
    EXPECT_TRUE(bot.grounded());
}

TEST_F(LevelObjectsTest, RampPushesOnlyOnceItHasADirection) {
    for (bool withDirection : {false, true}) {
        SCOPED_TRACE(withDirection ? "Direction set" : "default Direction");
        BoxCollider& floor = Box("Ramp", {withDirection ? 30.0f : -30.0f, 19.5f, 0}, {10, 1, 10});
        // Without friction on either surface, the ramp's own push is the only thing that can move
        // the crate sideways.
        floor.SetDynamicFriction(0);
        Ramp& ramp = floor.gameObject().AddComponent<Ramp>();
        if (withDirection) ramp.Direction = {0, 0, -1};
        BoxCollider& box = Box("Crate", {floor.transform().position().x, 20.5f, 0}, {1, 1, 1});
        box.SetDynamicFriction(0);
        Rigidbody& crate = box.gameObject().AddComponent<Rigidbody>();
        crate.constraints = RigidbodyConstraints::FreezeRotation;
        Steps(50);
        if (withDirection) EXPECT_LT(crate.velocity().z, -3);
        else EXPECT_NEAR(crate.velocity().z, 0, 1e-3f);
    }
}

TEST_F(LevelObjectsTest, ElevatorCarriesACharacterAndLetsGoWhenItStepsOff) {
    BoxCollider& floor = Box("Elevator", {0, 0.25f, -30}, {6, 0.5f, 6});
    floor.gameObject().AddComponent<ElevatorHandler>();
    Player& player = Spawn({0, 0.6f, -30});
    ASSERT_TRUE(StepUntil([&] { return player.transform().parent() == &floor.transform(); }, 100));
    // Carried: the floor moves, the rider with it.
    const float before = player.transform().position().x;
    // No physics step runs between this move and the check, so the rider can follow only by being
    // a child of the floor.
    floor.transform().SetPosition({1.5f, 0.25f, -30});
    EXPECT_NEAR(player.transform().position().x, before + 1.5f, 1e-4f);
    // Off the floor, back on the ground: let go.
    player.transform().SetParent(nullptr, true);
    player.transform().SetPosition({0, 0.1f, -10});
    ASSERT_TRUE(StepUntil([&] { return player.grounded(); }, 100));
    Steps(5);
    EXPECT_EQ(player.transform().parent(), nullptr);
}

TEST_F(LevelObjectsTest, CheeseWaitsFrozenAndTripsOnlyWhenFast) {
    GameObject& cheese = host.CreateGameObject("Cheese");
    cheese.transform().SetPosition({20, 1, -20});
    cheese.AddComponent<BoxCollider>().SetSize({2, 2, 2});
    Rigidbody& body = cheese.AddComponent<Rigidbody>();
    Cheeze& cheeze = cheese.AddComponent<Cheeze>();
    // The countdown state has to hold the cheese still: its body would otherwise be free to move
    // during the thirty steps.
    round->gameState = "GameCountdown";
    Steps(30);
    EXPECT_EQ(body.constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(ApproximatelyEqual(cheese.transform().position(), {20, 1, -20}, 1e-3f));
    round->gameState = round->GameInProgress;
    Steps(1);
    using C = RigidbodyConstraints;
    // Once the round runs, the cheese may fall, travel along z and turn about y; sideways movement
    // and the other two rotations stay locked.
    EXPECT_EQ(body.constraints, C::FreezePositionX | C::FreezeRotationX | C::FreezeRotationZ);

    const struct {
        float vz;
        bool trips;
    } cases[] = {{-3, false}, {-5, false}, {-6, true}, {4, false}};
    // A speed of exactly 5 towards -z does not trip, while 6 does. Each bot gets its own spot, at
    // z -29, -35, -38 and -8, well away from the cheese at x 20.
    for (const auto& c : cases) {
        BotMovement& bot = Bot({-20, 0.1f, -20 + c.vz * 3});
        // Set after Bot has run its frame, since a physics step in between could change the speed
        // that the handler reads.
        body.SetVelocity({0, 0, c.vz});
        Collision touch;
        touch.gameObject = &bot.gameObject();
        cheeze.OnCollisionEnter(touch);
        EXPECT_EQ(bot.isStumbling(), c.trips) << "cheese at " << c.vz;
    }
}

// The candy course's cheese stopped for good against the 0.1 m lip of the slide, right across the
// middle of the track: a 2 m wall no jump clears, so bots running at the finish stood there jumping.
TEST_F(LevelObjectsTest, TheCandyCheeseTravelsTheWholeCourse) {
    ASSERT_TRUE(host.LoadSceneNow("Level_4_candy_new").Ok());
    host.Frame(kStep);
    GameManager* manager = host.FindObjectOfType<GameManager>();
    GameObject* cheese = host.FindByName("Cheese");
    GameObject* finish = host.FindByName("Finish");
    ASSERT_TRUE(manager && cheese && finish);
    // Skips the countdown, during which the cheese is frozen.
    manager->gameState = manager->GameInProgress;
    const float finishZ = finish->transform().position().z;
    // The finish lies at a smaller z than the cheese's start, and the cheese has 3000 steps, one
    // minute, to pass it.
    EXPECT_TRUE(StepUntil([&] { return cheese->transform().position().z < finishZ; }, 50 * 60))
        << "the cheese stopped at z " << cheese->transform().position().z;
}

TEST_F(LevelObjectsTest, BarrelTurnsAtItsTargetAndNeverWhenTheTargetIsOffTheSurface) {
    // A 10 wide strip of its own, away from the ground.
    BoxCollider& strip = Box("Strip", {0, 19.5f, 200}, {10, 1, 12});
    GameObject& surfaceObject = host.CreateGameObject("Surface");
    // The geometry root has to be set before the surface is brought to life, because the mesh is
    // expected to exist right after EndBuild.
    host.BeginBuild();
    NavMeshSurface& surface = surfaceObject.AddComponent<NavMeshSurface>();
    surface.geometryRoot = &strip.transform();
    host.EndBuild();
    ASSERT_TRUE(surface.navMesh());

    const struct {
        const char* what;
        float wideness;
        bool turns;
    } cases[] = {{"on the strip", 3, true}, {"just off its edge", 5.5f, false}};
    // A wideness of 3 puts the targets on the strip. With 5.5 they lie half a unit beyond the
    // edge, so the barrel never arrives and never turns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& barrel = host.CreateGameObject("Barrel");
        barrel.transform().SetPosition({0, 20, 200});
        NavMeshAgent& agent = barrel.AddComponent<NavMeshAgent>();
        agent.speed = 6;
        Barrels& barrels = barrel.AddComponent<Barrels>();
        barrels.MapWideness = c.wideness;
        host.Frame(kStep);
        const bool first = barrels.isMovingLeft;
        int turns = 0;
        bool last = first;
        // At speed 6 the way from one target to the other, 6 units, takes about a second. Six
        // seconds of frames therefore leave ample room for the two turns asked for, even with slow
        // starts.
        for (int i = 0; i < 300; ++i) {
            host.Frame(kStep);
            if (barrels.isMovingLeft != last) ++turns;
            last = barrels.isMovingLeft;
            // Checked in both cases: a target off the surface must not pull the barrel over the
            // edge.
            EXPECT_LE(std::fabs(barrel.transform().position().x), 5.0f);
        }
        if (c.turns) EXPECT_GE(turns, 2);
        else EXPECT_EQ(turns, 0);
        // Removed at once, so that the next barrel does not share the strip with this one.
        host.DestroyImmediate(barrel);
    }
}

TEST_F(LevelObjectsTest, SwingLeansOnItsHingeTowardsItsDrawnSide) {
    GameObject* swing = host.Instantiate(Template{"CourseSwing"}, {0, 30, 0});
    ASSERT_TRUE(swing);
    host.Frame(kStep);
    // The side is drawn at random, so it is read from the swing and the check below follows it.
    const bool left = swing->GetComponent<Swing>()->isSwingingLeft;
    host.Run(2, kStep);
    const Vec3 at = swing->transform().position();
    EXPECT_NEAR(Vec3::Distance(at, {0, 34, 0}), 4, 0.05f) << "hung from its pivot";
    // Leaning left means a negative x, so the sign is flipped to make one check serve both sides.
    EXPECT_GT(left ? -at.x : at.x, 0.5f);
}

// A swing that came in a frame without a physics step made its hinge before its pose had reached
// Bullet (a new body sits at the origin): a course loaded so hung its blocks over the start.
TEST_F(LevelObjectsTest, ASwingHangsFromWhereItWasPutWhateverFrameItCameIn) {
    // A quarter of a physics step is too short for the first frame to contain one; the full step
    // is the ordinary case to compare with.
    for (float frame : {kStep, kStep / 4}) {
        SCOPED_TRACE(frame);
        GameObject* swing = host.Instantiate(Template{"CourseSwing"}, {20, 30, 0});
        ASSERT_TRUE(swing);
        host.Frame(frame);
        host.Run(1, kStep);
        // The pivot is 4 above the place given to Instantiate, so a swing hinged at the origin
        // would be far off this distance.
        EXPECT_NEAR(Vec3::Distance(swing->transform().position(), {20, 34, 0}), 4, 0.1f);
        host.DestroyImmediate(*swing);
    }
}

TEST_F(LevelObjectsTest, SpawnerRemovesItselfAndLeavesTheCopy) {
    GameObject& spawner = host.CreateGameObject("Spawner");
    spawner.transform().SetPosition({4, 2, -8});
    Built<ObjectSpawning>(spawner, [](ObjectSpawning& s) {
        s.objectToSpawn = Template{"HexTile"};
        s.removeSpawnerAfterSpawn = true;
    });
    // Within this single frame the spawner has to make its copy and be gone, since the lookup by
    // name follows directly.
    host.Frame(kStep);
    EXPECT_EQ(host.FindByName("Spawner"), nullptr);
    GameObject* copy = host.FindByName("HexTile");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(ApproximatelyEqual(copy->transform().position(), {4, 2, -8}));
}

// What each course holds beyond its floors, counted in the loaded scene: a piece placed nowhere is
// a piece no player meets.
TEST_F(LevelObjectsTest, EachCourseHoldsItsPieces) {
    struct Case {
        const char* scene;
        const char* piece;
        size_t (*count)(Host&);
        size_t expected;
    };
    // Turns a type into a counting function for the table. The null pointer only carries the type
    // T, and the unary plus converts the lambda to the plain function pointer that Case holds.
    auto of = []<typename T>(T*) { return +[](Host& h) { return h.FindObjectsOfType<T>(true).size(); }; };
    const Case cases[] = {
        {"zarnu_MAP", "BallFeature (hail showers)", of(static_cast<BallFeature*>(nullptr)), 3},
        {"zarnu_MAP", "TextureMovement (the hail sign)", of(static_cast<TextureMovement*>(nullptr)), 1},
        {"Level_4_candy_new", "BallFeature (the ball)", of(static_cast<BallFeature*>(nullptr)), 1},
        {"Level_4_candy_new", "ElevatorHandler", of(static_cast<ElevatorHandler*>(nullptr)), 1},
        {"Level_5_hex", "HexCookie", of(static_cast<HexCookie*>(nullptr)), 105},
        {"Level_5_hex", "Barrels", of(static_cast<Barrels*>(nullptr)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.piece);
        // Scenes are loaded one after another, some of them twice, so the counts hold only if a
        // load replaces what was there before.
        ASSERT_TRUE(host.LoadSceneNow(c.scene).Ok());
        EXPECT_EQ(c.count(host), c.expected);
    }
}

// The zarnu plaza: three showers of hail from spawners 13 m up, each spawner gone once its ball
// fell; the balls land on the plaza and knock down whoever they hit. Over the plaza's entrance a
// striped sign flows sideways.
TEST_F(LevelObjectsTest, TheZarnuPlazaHailFallsInShowersAndItsSignFlows) {
    ASSERT_TRUE(host.LoadSceneNow("zarnu_MAP").Ok());
    host.Frame(kStep);
    // Searches anew on every call, because the number of balls grows while the test waits.
    auto balls = [&] {
        std::vector<GameObject*> found;
        for (CommonObstacleActions* a : host.FindObjectsOfType<CommonObstacleActions>())
            if (a->gameObject().name == "ZarnuHailBall") found.push_back(&a->gameObject());
        return found;
    };
    BotMovement& target = Bot({-1.5f, 1.05f, -152});  // under a spawner of each shower
    // Bot runs a frame that may already have moved the character, so it is put back under the
    // spawners.
    target.transform().SetPosition({-1.5f, 1.05f, -152});
    for (size_t shower = 1; shower <= 3; ++shower) {
        SCOPED_TRACE("shower " + std::to_string(shower));
        // Balls of earlier showers have to remain, since the count adds up to 4, 8 and 12. Each
        // shower gets at most 2000 steps, 40 seconds, to appear.
        ASSERT_TRUE(StepUntil([&] { return balls().size() == 4 * shower; }, 40 * 50));
        EXPECT_TRUE(host.FindObjectsOfType<ObjectSpawning>(true).empty()) << "every spawner went";
        // Only the first shower finds the bot at a known place; afterwards it has been knocked
        // down and may have moved on.
        if (shower == 1) {
            EXPECT_TRUE(StepUntil([&] { return target.isStumbling(); }, 150)) << "the ball under it hit nobody";
        }
        Steps(100);  // two seconds: down
        for (GameObject* ball : balls()) {
            const Vec3 at = ball->transform().position();
            EXPECT_TRUE(at.x > -8 && at.x < 8 && at.z > -176 && at.z < -130 && at.y > 0.9f && at.y < 3)
                << "a ball at " << at.x << ", " << at.y << ", " << at.z;
        }
    }

    GameObject* sign = host.FindByName("Stripes");
    ASSERT_TRUE(sign);
    RawImage* stripes = sign->GetComponent<RawImage>();
    ASSERT_TRUE(stripes);
    // Taken just before the second of stepping, because the sign has been flowing through all
    // three showers.
    const float before = stripes->uvRect.x;
    Steps(50);
    EXPECT_NEAR(stripes->uvRect.x - before, 0.8f, 0.02f) << "0.8 of the picture a second";
    EXPECT_EQ(stripes->uvRect.width, 6);
}

TEST_F(LevelObjectsTest, HexTileBreaksOnceHoweverManyCharactersTouchIt) {
    GameObject* tile = host.Instantiate(Template{"HexTile"}, {0, 20, 0});
    ASSERT_TRUE(tile);
    // The raw pointer would dangle once the tile is removed; the Ref turns false instead, which is
    // what the end of the test checks.
    Ref<GameObject> tileRef = tile;
    host.Frame(kStep);
    HexCookie* cookie = tile->GetComponentInChildren<HexCookie>();
    ASSERT_TRUE(cookie);
    Rigidbody& a = Runner({100, 21, 0});
    Rigidbody& b = Runner({104, 21, 0});
    Rigidbody& stranger = Runner({108, 21, 0}, "Untagged");
    cookie->OnTriggerEnter(*stranger.GetComponent<Collider>());
    host.Run(0.5f, kStep);
    EXPECT_TRUE(tile->GetComponent<Collider>()->enabled()) << "only a character breaks it";
    // The first touch starts the delay, and the second comes 0.2 s later. The collider has to be
    // there at 0.5 s and gone at 0.7 s; a delay restarted by the second touch would still be
    // running then.
    cookie->OnTriggerEnter(*a.GetComponent<Collider>());
    host.Run(0.2f, kStep);
    cookie->OnTriggerEnter(*b.GetComponent<Collider>());
    host.Run(0.3f, kStep);
    EXPECT_TRUE(tile->GetComponent<Collider>()->enabled()) << "a runner at full pace gets off it first";
    host.Run(0.2f, kStep);
    ASSERT_TRUE(tileRef);
    EXPECT_FALSE(tile->GetComponent<Collider>()->enabled()) << "the collider goes first";
    Transform* left = tile->transform().Find("Left");
    ASSERT_TRUE(left);
    EXPECT_LT(left->position().y, 20) << "the halves drop";
    // This brings the time since the first touch to about 2.2 s, by when the whole tile has to be
    // gone.
    host.Run(1.5f, kStep);
    EXPECT_FALSE(tileRef) << "then the tile is removed";
    // A touch is not news: a course of tiles under twenty runners would fill the log with them.
    for (const auto& line : host.log().lines())
        EXPECT_TRUE(line.text != "player" && line.text != "Player" && line.text != "Untagged") << line.text;
}

}  // namespace
