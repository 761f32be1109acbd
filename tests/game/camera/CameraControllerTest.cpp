/*
 * Tests the local player's camera through three stages: following its character, spectating others
 * once that character is gone, and keeping clear of obstacles. Characters and camera holders come
 * from the shared fixture, and host frames are stepped by hand so that start-up, destruction and
 * camera movement happen at known points. The spectating tests set the watched target themselves
 * before stepping, because the first pick is random. The view tests add a real camera and measure
 * its distance from a fixed point at the character.
 */
#include <set>

#include "engine/camerarig/Camera.h"
#include "engine/physics/Physics.h"
#include "game/flow/GameEvents.h"
#include "tests/game/camera/CameraFixture.h"

namespace {

class PlayerCamera : public CameraFixture {};

TEST_F(PlayerCamera, LocalCameraLeavesItsCharacterAndOutlivesItWhileARemoteOneGoesOff) {
    GameObject& ui = host.CreateGameObject("SpectateUI");
    Player& local = Character<Player>("Local", {0, 0, 0});
    CameraController& mine = CameraOf(local, &ui);
    Player& remote = RemotePlayer("Remote", {2, 0, 0});
    CameraController& theirs = CameraOf(remote);
    // Taken before the first frame, because that frame detaches the local holder and the camera's
    // path from its character is then gone.
    Transform& myHolder = *mine.transform().parent();
    Transform& theirHolder = *theirs.transform().parent();
    host.Frame(kStep);

    EXPECT_EQ(myHolder.parent(), nullptr) << "a top-level object now";
    EXPECT_TRUE(myHolder.gameObject().activeInHierarchy());
    EXPECT_FALSE(mine.isSpectating);
    EXPECT_FALSE(ui.activeSelf());
    ASSERT_TRUE(mine.cam);
    EXPECT_EQ(mine.cam.Get(), mine.GetComponent<FreeLookCamera>());
    EXPECT_FLOAT_EQ(mine.cam->lens.farClipPlane, 5000);

    EXPECT_FALSE(theirHolder.gameObject().activeSelf()) << "only the local player's camera runs";
    EXPECT_EQ(theirHolder.parent(), &remote.transform());

    // Refs, unlike plain references, can be asked after the frame whether their object still
    // exists.
    Ref<CameraController> kept = &mine;
    Ref<Player> character = &local;
    local.Destroy();
    host.Frame(kStep);
    EXPECT_FALSE(character) << "the character is gone";
    EXPECT_TRUE(kept) << "its camera is not";
}

TEST_F(PlayerCamera, ACharacterSpawnedFromItsTemplateKeepsItsCameraWhenItGoes) {
    // The round controller spawns characters from a template: the whole tree starts together.
    host.templates().Register("PlayerCharacter", [this](Host&) -> GameObject& {
        Player& p = Character<Player>("PlayerCharacter");
        CameraOf(p);
        return p.gameObject();
    });
    // The factory builds character, holder and camera in one go, so none of them has had a frame
    // before the others exist.
    GameObject* spawned = host.Instantiate(Template{"PlayerCharacter"}, {0, 0, 0}, Quaternion::Euler(0, 180, 0));
    ASSERT_TRUE(spawned);
    // Fetched through the player while it still exists; afterwards the Ref is the only way to the
    // camera.
    Ref<CameraController> camera = dynamic_cast<CameraController*>(spawned->GetComponent<Player>()->GetPlayerCamera());
    host.Frame(kStep);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->transform().parent()->parent(), nullptr);

    spawned->GetComponent<Player>()->Destroy();
    host.Frame(kStep);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->gameObject().activeInHierarchy());
}

TEST_F(PlayerCamera, FarPlaneLoweredByAnythingElseIsBackAt5000OnTheNextFrame) {
    Player& local = Character<Player>("Local");
    CameraController& camera = CameraOf(local);
    host.Frame(kStep);
    FreeLookCamera& freeLook = *camera.cam;

    // Pairs of the value set and the value expected a frame later. 5000 is a lower bound, not a
    // fixed value: 300 is raised to 5000, but 8000 stays 8000.
    const float cases[][2] = {{300, 5000}, {4999, 5000}, {5000, 5000}, {8000, 8000}};
    for (const auto& c : cases) {
        freeLook.lens.farClipPlane = c[0];
        host.Frame(kStep);
        EXPECT_FLOAT_EQ(freeLook.lens.farClipPlane, c[1]) << "set to " << c[0];
    }
}

// The local player has qualified and been removed; two bots and another person race on.
class Spectating : public CameraFixture {
protected:
    // Members are built in the order written, and both the camera's use of ui and local and the
    // expected candidate order (bot 1, bot 2, other) rely on it.
    GameObject& ui = host.CreateGameObject("SpectateUI");
    Player& local = Character<Player>("Local");
    CameraController& camera = CameraOf(local, &ui);
    BotMovement& bot1 = Character<BotMovement>("Bot 1", {1, 0, 0});
    BotMovement& bot2 = Character<BotMovement>("Bot 2", {2, 0, 0});
    // RemotePlayer runs a frame, so the local camera has already left its character by the time
    // SetUp destroys that character.
    Player& other = RemotePlayer("Other", {3, 0, 0});

    void SetUp() override {
        local.Destroy();
        host.Frame(kStep);
        ASSERT_TRUE(camera.cam);
    }
    // Null when nothing is followed, which includes a followed object that has been destroyed.
    Transform* Watched() const { return camera.cam->follow.Get(); }
    // Sets the target directly, giving a known starting point in place of the random one.
    void Watch(Component& c) {
        camera.cam->follow = &c.transform();
        camera.cam->lookAt = &c.transform();
    }
    // Follow and look-at must name the same runner, or the camera would orbit one while facing
    // another.
    void ExpectWatching(Component& c, const char* what) {
        EXPECT_EQ(Watched(), &c.transform())
            << what << ": watching " << (Watched() ? Watched()->gameObject().name : "none");
        EXPECT_EQ(camera.cam->lookAt.Get(), &c.transform()) << what;
    }
};

TEST_F(Spectating, StartPicksARandomCandidateShowsTheControlsAndDropsTheDamping) {
    camera.StartSpectating();
    EXPECT_TRUE(camera.isSpectating);
    EXPECT_TRUE(ui.activeSelf());
    ASSERT_EQ(camera.spectateObjects.size(), 3u);
    EXPECT_EQ(camera.spectateObjects[0].Get(), &bot1.transform()) << "bots first, in creation order";
    EXPECT_EQ(camera.spectateObjects[1].Get(), &bot2.transform());
    EXPECT_EQ(camera.spectateObjects[2].Get(), &other.transform()) << "then the players";
    EXPECT_EQ(camera.cam->lookAt.Get(), Watched());
    for (const FreeLookCamera::Orbit* orbit : camera.cam->Orbits())
        EXPECT_TRUE(ApproximatelyEqual(orbit->damping, Vec3::Zero()));

    // The draw covers the whole list, the last entry included.
    std::set<Transform*> picked;
    // Sixty draws make a miss negligible: if the draw is even, one given candidate is left out
    // with a chance of (2/3)^60, about 3 in 100 billion. Comparing whole sets also shows that
    // nothing else is ever picked.
    for (int i = 0; i < 60; ++i) {
        camera.StartSpectating();
        ASSERT_NE(Watched(), nullptr);
        picked.insert(Watched());
    }
    EXPECT_EQ(picked, (std::set<Transform*>{&bot1.transform(), &bot2.transform(), &other.transform()}));
}

TEST_F(Spectating, NextAndPreviousStepThroughTheCandidatesAndWrap) {
    camera.StartSpectating();
    // The list is bot 1, bot 2, other. Next goes from index 0 to 1 to 2 and back to 0; previous
    // goes from 0 to 2, then to 1.
    Watch(bot1);
    camera.SpectateNext();
    ExpectWatching(bot2, "next of the first");
    camera.SpectateNext();
    ExpectWatching(other, "next of the second");
    camera.SpectateNext();
    ExpectWatching(bot1, "next of the last wraps");
    camera.SpectatePrevious();
    ExpectWatching(other, "previous of the first wraps");
    camera.SpectatePrevious();
    ExpectWatching(bot2, "previous of the last");
}

TEST_F(Spectating, CharactersTakenOffTheCourseAreNeverOffered) {
    camera.StartSpectating();

    // A bot that qualified is switched off by the round controller.
    Watch(bot1);
    // No frame is run before the step, so the candidate list has to be gathered anew by
    // SpectateNext itself; it shrinks from three to two.
    bot2.gameObject().SetActive(false);
    camera.SpectateNext();
    ExpectWatching(other, "the switched-off bot is skipped");
    EXPECT_EQ(camera.spectateObjects.size(), 2u);

    // The watched character itself goes away: next takes the first, previous the last.
    bot2.gameObject().SetActive(true);
    Watch(bot2);
    // The watched runner is no longer in the list, so there is no index to step from. With bot 1
    // and other left, next falls to bot 1 and previous to other.
    bot2.gameObject().SetActive(false);
    camera.SpectateNext();
    ExpectWatching(bot1, "next after the watched one left");
    Watch(bot2);
    camera.SpectatePrevious();
    ExpectWatching(other, "previous after the watched one left");

    // Destruction, unlike switching off, leaves the camera with no target after the frame. Bot 2
    // is still off, so bot 1 is the only one to offer.
    host.Destroy(other.gameObject());
    host.Frame(kStep);
    EXPECT_EQ(Watched(), nullptr);
    camera.SpectateNext();
    ExpectWatching(bot1, "next after the watched one was destroyed");
}

// The watched runner is counted at the finish: the view goes on to one still racing at once (it
// stood at the finish, then watched nothing once the runner went), and says whom it turned to.
TEST_F(Spectating, AWatchedRunnerThatFinishesHandsTheViewToOneStillRacing) {
    std::vector<std::pair<const GameObject*, int>> turns;
    // The leading :: selects the game's event type; without it the name would mean this test's own
    // fixture.
    host.System<GameEvents>().spectating.Add([&](const ::Spectating& e) { turns.emplace_back(e.runner, e.racing); });
    camera.StartSpectating();
    Watch(bot2);
    // The runner only reports its finish and is not switched off here, so the finish alone must
    // take it out of the candidates.
    bot2.Finished(false);
    host.Frame(kStep);
    ASSERT_TRUE(Watched());
    EXPECT_NE(Watched(), &bot2.transform());
    ASSERT_FALSE(turns.empty());
    EXPECT_EQ(turns.back().first, &Watched()->gameObject());
    // Three were racing and bot 2 has finished, which leaves two.
    EXPECT_EQ(turns.back().second, 2) << "bot 1 and the other player still race";

    // Now every candidate has finished, and the frame must pass without ending the spectating.
    bot1.Finished(false);
    other.Finished(false);
    host.Frame(kStep);
    EXPECT_TRUE(camera.isSpectating) << "nobody left: the view stays where it is";
}

TEST_F(Spectating, WithNobodyLeftTheCameraStaysWhereItIs) {
    bot1.gameObject().SetActive(false);
    bot2.gameObject().SetActive(false);
    other.gameObject().SetActive(false);
    // With an empty list the mode and its controls still switch on, but there is no one to follow:
    // the own character was destroyed in SetUp, so the target is null and both buttons leave it
    // so.
    camera.StartSpectating();
    EXPECT_TRUE(camera.isSpectating);
    EXPECT_TRUE(ui.activeSelf());
    EXPECT_TRUE(camera.spectateObjects.empty());
    EXPECT_EQ(Watched(), nullptr);
    camera.SpectateNext();
    camera.SpectatePrevious();
    EXPECT_EQ(Watched(), nullptr);

    // Once someone is back, the buttons find them.
    bot2.gameObject().SetActive(true);
    // There is no current target to step back from, so the last entry is taken, which in a list of
    // one is bot 2.
    camera.SpectatePrevious();
    ExpectWatching(bot2, "the only candidate");
}

TEST_F(PlayerCamera, WithoutAParentPlayerItLogsAndLeavesTheHolderAlone) {
    GameObject& holder = host.CreateGameObject("Stray Holder");
    GameObject& cameraObject = host.CreateGameObject("Stray Camera");
    cameraObject.transform().SetParent(&holder.transform());
    cameraObject.AddComponent<FreeLookCamera>();
    // The parent player is deliberately left unset. The controller must still find its camera and
    // set the far plane, and must neither switch off nor fail on the holder.
    auto& stray = cameraObject.AddComponent<CameraController>();
    host.Frame(kStep);
    EXPECT_TRUE(holder.activeSelf());
    EXPECT_FLOAT_EQ(stray.cam->lens.farClipPlane, 5000);
    EXPECT_TRUE(host.log().Contains("CameraController: the parent player is not set"));
}

}  // namespace

namespace {

// The local player's follow camera with a real camera to drive, and what stands around it.
class FollowCameraView : public CameraFixture {
protected:
    Player& local = Character<Player>("Local");
    CameraController& camera = CameraOf(local);
    Camera& view = host.CreateGameObject("Main Camera").AddComponent<Camera>();
    // The point the view is measured from: 1.2 above the origin, where the character stands.
    const Vec3 pivot{0, 1.2f, 0};

    // Runs five frames before measuring, so each call also lets the camera react to what the test
    // has just changed.
    float Distance() {
        host.Frames(5, kStep);
        return (view.transform().position() - pivot).Magnitude();
    }
    // A point on the line from the pivot to the camera's present place: 0 is the pivot, 1 the
    // camera, 0.5 midway. It runs no frames.
    Vec3 Between(float share) { return pivot + (view.transform().position() - pivot) * share; }
};

TEST_F(FollowCameraView, PullsInBeforeAWallButNotBeforeARunner) {
    const float open = Distance();
    ASSERT_GT(open, 3) << "an orbit out behind the character";
    const Vec3 halfway = Between(0.5f);

    // A runner in the way is no wall: the camera stays out.
    BotMovement& bot = Character<BotMovement>("Bot", halfway - Vec3{0, 0.5f, 0});
    EXPECT_NEAR(Distance(), open, 0.05f);
    // Switched off so that the wall is the only thing left that can shorten the distance.
    bot.gameObject().SetActive(false);

    GameObject& wall = host.CreateGameObject("Wall");
    wall.transform().SetPosition(halfway);
    wall.AddComponent<BoxCollider>().SetSize({20, 20, 0.2f});
    const float pulled = Distance();
    // With an open distance of 6 the wall stands at 3. The camera must stop nearer than 3 less
    // most of its own radius, yet farther out than 2, so pulling all the way in to the character
    // fails as well.
    EXPECT_LT(pulled, open * 0.5f - CameraController::kCameraRadius * 0.8f) << "short of the wall, not in it";
    EXPECT_GT(pulled, open * 0.5f - 1) << "as far out as the wall lets it";
    // Tested with nine tenths of the camera's radius, so that just touching the wall does not
    // count as being in it.
    EXPECT_FALSE(Physics::CheckSphere(view.transform().position(), CameraController::kCameraRadius * 0.9f));

    wall.SetActive(false);
    EXPECT_NEAR(Distance(), open, 0.05f) << "back out once the way is clear";
}

// A paddle sweeping through the runner's head: the view is from beyond it, not from inside it.
TEST_F(FollowCameraView, WithTheHeadInsideSomethingItLooksFromBeyondIt) {
    const float open = Distance();
    GameObject& paddle = host.CreateGameObject("Paddle");
    paddle.transform().SetPosition(pivot);
    paddle.AddComponent<BoxCollider>().SetSize({3, 0.8f, 0.8f});
    const float pulled = Distance();
    // The paddle is 0.8 deep and centred on the pivot, so it reaches 0.4 to either side; a smaller
    // distance could still be inside it.
    EXPECT_GT(pulled, 0.4f) << "out of the paddle";
    EXPECT_NEAR(pulled, open, 0.05f) << "nothing else is in the way";
    EXPECT_FALSE(Physics::CheckSphere(view.transform().position(), CameraController::kNearRadius));
}

TEST_F(FollowCameraView, HoldsItsViewWhenTheCharacterLeaves) {
    // Called for its five frames, which settle the view; the distance itself is not needed.
    Distance();
    const Vec3 seen = view.transform().position();
    local.Destroy();
    host.Frames(5, kStep);
    // The camera's holder still exists after the character, so a view that fell back to the
    // holder's position would show up here as a jump.
    EXPECT_LT((view.transform().position() - seen).Magnitude(), 1e-3f) << "no jump to the holder's own place";
}

}  // namespace
