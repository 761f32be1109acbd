/*
 * Checks how a character model gets its skin, switches between animated body and ragdoll, and
 * fidgets while idle. The skin made under the model supplies the animator and the tagged body
 * parts. While the animator drives them the parts are kinematic triggers; Enable hands them to
 * physics and Disable takes them back, but only for the local player on foot. Lobby figures and
 * bots lose these physics parts, and they are the ones that fidget. The skin index, the round and
 * the camera are set up before the model that reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/camerarig/FreeLookCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/game/characters/ModelTestRig.h"

using namespace model_test;

namespace {

class CharacterModelTest : public ModelWorld {
protected:
    // A model without bodies fails this instead of passing, since all_of is true for an empty
    // range and a stripped ragdoll would look like one held still.
    static bool AllKinematic(const CharacterModel& model) {
        auto bodies = PartBodies(model);
        return !bodies.empty() &&
               std::all_of(bodies.begin(), bodies.end(), [](Rigidbody* b) { return b->isKinematic; });
    }
    // Not the opposite of AllKinematic: a ragdoll only half switched fails both, and so does one
    // without bodies.
    static bool NoneKinematic(const CharacterModel& model) {
        auto bodies = PartBodies(model);
        return !bodies.empty() &&
               std::none_of(bodies.begin(), bodies.end(), [](Rigidbody* b) { return b->isKinematic; });
    }
    // An emptied reference counts as a failure, so this also shows that no collider was destroyed.
    // An empty list would pass, so the number of parts is checked separately.
    static bool AllTriggers(const CharacterModel& model) {
        return std::all_of(model.colliders.begin(), model.colliders.end(),
                           [](const Ref<Collider>& c) { return c && c->isTrigger(); });
    }
    // Gives the first part with the tag in list order, or null when there is none.
    static Collider* PartTagged(const CharacterModel& model, const char* tag) {
        for (const auto& part : model.colliders)
            if (part && part->CompareTag(tag)) return part.Get();
        return nullptr;
    }
};

TEST_F(CharacterModelTest, PlayerWearsTheSelectedSkinAsAChildOfTheModel) {
    for (int index = 0; index < static_cast<int>(SkinNames().size()); ++index) {
        SCOPED_TRACE(index);
        values->skinIndex = index;
        // Players from earlier rounds of the loop stay in the world, so each new one stands 3
        // units further along.
        PlayerRig rig = MakePlayer({static_cast<float>(index) * 3, 0, 0});
        CharacterModel& model = *rig.model;
        ASSERT_TRUE(model.skin);
        EXPECT_EQ(model.skin->name, SkinNames()[static_cast<size_t>(index)]);
        EXPECT_TRUE(model.spawnProvidedSkin);
        EXPECT_EQ(model.skinIndex, index);
        EXPECT_EQ(model.player.Get(), rig.player);
        EXPECT_EQ(model.skin->transform().parent(), &model.transform());
        EXPECT_EQ(model.skin->transform().localPosition(), Vec3::Zero());
        EXPECT_EQ(model.CharacterAnimator(), model.skin->GetComponent<Animator>());
        EXPECT_EQ(model.skins.size(), SkinNames().size());
        // Chest, head, two arms, two legs: a player keeps every part with its body and link.
        ASSERT_EQ(model.colliders.size(), 6u);
        EXPECT_EQ(PartBodies(model).size(), 6u);
        EXPECT_TRUE(PartTagged(model, "Chest"));
        EXPECT_TRUE(PartTagged(model, "RagdollCameraLookPos"));
        EXPECT_TRUE(AllKinematic(model));
        EXPECT_TRUE(AllTriggers(model));
    }
}

TEST_F(CharacterModelTest, ASelectedSkinBeyondTheFolderFallsBackToTheFirst) {
    // An index past the end must not stop the player from getting a skin: the first one is used
    // and the log names the wrong index.
    values->skinIndex = 42;
    PlayerRig rig = MakePlayer();
    ASSERT_TRUE(rig.model->skin);
    EXPECT_EQ(rig.model->skin->name, SkinNames()[0]);
    EXPECT_TRUE(host.log().Contains("there is no skin 42"));
}

TEST_F(CharacterModelTest, LobbyFiguresWearTheirOwnSkinOrARandomOneAndLoseTheRagdoll) {
    CharacterModel& provided = MakeFigure(true, 4);
    ASSERT_TRUE(provided.skin);
    EXPECT_EQ(provided.skin->name, SkinNames()[4]);

    std::vector<std::string> drawn;
    // Twelve draws make it very unlikely that one skin comes up every time. Sorting brings equal
    // names together, so that unique leaves each name once.
    for (int i = 0; i < 12; ++i) drawn.push_back(MakeFigure(false).skin->name);
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_GT(drawn.size(), 1u) << "random skins all came out the same";

    host.Frame(1.0f / 60);
    // The parts stay visible but keep no collider, body or link.
    for (const Transform* part :
         {provided.skin->transform().Find("Chest"), provided.skin->transform().Find("Chest/Head")}) {
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->gameObject().activeSelf());
        EXPECT_FALSE(part->GetComponent<Collider>());
        EXPECT_FALSE(part->GetComponent<Rigidbody>());
        EXPECT_FALSE(part->GetComponent<Joint>());
    }
    // The list keeps its entry, but the reference reads as empty once the collider is destroyed,
    // so code that walks the colliders has to test each one.
    EXPECT_FALSE(provided.colliders[0]);
}

TEST_F(CharacterModelTest, TheRagdollSwitchesForTheLocalPlayerOnly) {
    Floor();
    Round("GameInProgress");
    PlayerRig local = MakePlayer({0, 0, 0});
    PlayerRig remote = MakePlayer({4, 0, 0});
    CharacterModel& bot = MakeBot({8, 0, 0});
    host.Frame(1.0f / 60);
    ASSERT_TRUE(local.player->IsMinePlayer());
    // Turned into another client's player by hand after the first frame; until then it is set up
    // just like the local one.
    remote.player->isMinePlayer = false;

    // A bot's parts were switched off and stripped when it was made.
    Transform* botChest = bot.skin->transform().Find("Chest");
    ASSERT_TRUE(botChest);
    EXPECT_FALSE(botChest->gameObject().activeSelf());
    EXPECT_FALSE(botChest->GetComponent<Rigidbody>());

    // Both are asked to go limp and must refuse, which shows in the animator staying on. Only the
    // remote player's parts are checked afterwards, because the bot's chest has no body left to
    // look at.
    for (CharacterModel* model : {remote.model, &bot}) {
        model->Enable();
        EXPECT_TRUE(model->CharacterAnimator()->enabled());
    }
    EXPECT_TRUE(AllKinematic(*remote.model));
    EXPECT_TRUE(AllTriggers(*remote.model));

    local.model->Enable();
    // Animator and physics must not drive the parts together, so the animator goes off as the
    // bodies come loose, and the colliders turn solid so that the ragdoll can lie on the floor.
    EXPECT_FALSE(local.model->CharacterAnimator()->enabled());
    EXPECT_TRUE(NoneKinematic(*local.model));
    for (const auto& part : local.model->colliders) EXPECT_FALSE(part->isTrigger());

    local.model->Disable();
    EXPECT_TRUE(local.model->CharacterAnimator()->enabled());
    EXPECT_TRUE(AllKinematic(*local.model));
    EXPECT_TRUE(AllTriggers(*local.model));
}

TEST_F(CharacterModelTest, AStumbleLaysTheRagdollDownWithTheBodyAndTheCameraWatchesTheHead) {
    Floor();
    Round("GameInProgress");
    GameObject& rigObject = host.CreateGameObject("CameraRig");
    auto& camera = rigObject.AddComponent<FreeLookCamera>();
    GameObject& lookTarget = host.CreateGameObject("LookTarget");
    // The camera and its target exist before the player because the model finds the camera and
    // remembers its lookAt while it is being made. That remembered target is what the camera
    // returns to after the fall.
    camera.lookAt = &lookTarget.transform();

    PlayerRig rig = MakePlayer();
    CharacterModel& model = *rig.model;
    EXPECT_EQ(model.freeLookCamera.Get(), &camera);
    EXPECT_EQ(model.previousCameraLookPos.Get(), &lookTarget.transform());
    host.Run(0.5f);

    Collider* chest = PartTagged(model, "Chest");
    Collider* head = PartTagged(model, "RagdollCameraLookPos");
    ASSERT_TRUE(chest && head);
    // Measured while the animator still holds the pose, to compare with once the character is up
    // again.
    const Vec3 headOffset = head->transform().position() - chest->transform().position();

    // Knocked down while running: a character standing still gets up at once.
    rig.body->SetVelocity({0, 0, -6});
    rig.player->Stumble();
    host.Frames(30);
    ASSERT_TRUE(rig.player->isStumbling());
    EXPECT_EQ(model.ragdollCameraLookPos.Get(), &head->transform());
    EXPECT_EQ(camera.lookAt.Get(), &head->transform());
    EXPECT_TRUE(NoneKinematic(model));
    // The chest is given the falling body's velocity every step, and the links keep the limbs by it.
    EXPECT_LT(Vec3::Distance(chest->GetComponent<Rigidbody>()->velocity(), rig.body->velocity()), 1.0f);
    for (const auto& part : model.colliders)
        EXPECT_LT(Vec3::Distance(part->transform().position(), chest->transform().position()), 1.2f)
            << part->gameObject().name << " came off the ragdoll";
    EXPECT_GT(chest->transform().position().y, -0.2f) << "the chest fell through the floor";
    // Head and limbs hang from the chest on hinges, turned no further than their limits.
    int hinges = 0;
    for (const auto& part : model.colliders) {
        const auto* hinge = part->GetComponent<HingeJoint>();
        if (!hinge) continue;
        ++hinges;
        EXPECT_TRUE(hinge->connected()) << part->gameObject().name;
        // The two degrees of slack allow for the joint solver going slightly past a limit under
        // load.
        EXPECT_GE(hinge->angle(), hinge->minAngle - 2) << part->gameObject().name;
        EXPECT_LE(hinge->angle(), hinge->maxAngle + 2) << part->gameObject().name;
    }
    // Six parts but five hinges: the chest is the root the others hang from and has none of its
    // own.
    EXPECT_EQ(hinges, 5);

    // Long enough to get up. Then everything the stumble changed must be back: the camera target,
    // the kinematic bodies and the triggers.
    host.Run(5.0f);
    ASSERT_FALSE(rig.player->isStumbling());
    EXPECT_EQ(camera.lookAt.Get(), &lookTarget.transform());
    EXPECT_TRUE(AllKinematic(model));
    EXPECT_TRUE(AllTriggers(model));
    // Up again, the animator holds the parts where they belong on the body.
    EXPECT_LT(Vec3::Distance(head->transform().position() - chest->transform().position(), headOffset), 1e-3f);
}

TEST_F(CharacterModelTest, RidingHoldsTheRagdollStillUntilTheAnimatorIsBackOnFoot) {
    Floor();
    PlayerRig rig = MakePlayer();
    CharacterModel& model = *rig.model;
    Animator& animator = *model.CharacterAnimator();
    host.Frame(1.0f / 60);
    ASSERT_TRUE(rig.player->IsMinePlayer());

    // Sets the animator directly instead of starting a boost, which shows that the ragdoll looks
    // at the animator and not at the player's own boost.
    animator.SetBool("IsBoostActive", true);
    animator.SetTrigger("BoosterSkate");
    host.Frames(10);
    EXPECT_EQ(animator.GetCurrentStateName(), "RideSkate");
    model.Enable();
    EXPECT_TRUE(AllKinematic(model)) << "a ragdoll while riding must stay still";
    model.Disable();

    // The boost is over but the animator is still leaving the ride.
    animator.SetBool("IsBoostActive", false);
    host.Frames(3);
    // Makes sure the case is really tested: the flag is already off while the animator has not
    // reached Idle, so a check of the flag alone would let the ragdoll loose too early.
    ASSERT_NE(animator.GetCurrentStateName(), "Idle");
    model.Enable();
    EXPECT_TRUE(AllKinematic(model));
    model.Disable();

    host.Run(0.5f);
    ASSERT_EQ(animator.GetCurrentStateName(), "Idle");
    model.Enable();
    EXPECT_TRUE(NoneKinematic(model));
}

TEST_F(CharacterModelTest, FlightPoseLiesFlatAndStandsUpOnlyFromIt) {
    CharacterModel& model = MakeFigure(true, 0);
    model.Fly();
    // Fly moves the model back by half a unit and tips it 90 degrees about x, so that its forward
    // axis (0, 0, 1) ends up pointing down at (0, -1, 0).
    EXPECT_EQ(model.transform().localPosition(), Vec3(0, 0, -0.5f));
    const Vec3 flat = model.transform().localRotation() * Vec3::Forward();
    EXPECT_NEAR(flat.y, -1, 1e-5f) << "the body tips forward about x";

    model.UnFly();
    EXPECT_EQ(model.transform().localPosition(), Vec3::Zero());
    EXPECT_NEAR(Quaternion::Angle(model.transform().localRotation(), Quaternion::Identity()), 0, 1e-3f);

    // Standing already: a turn given by someone else is left alone.
    model.transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
    // UnFly resets the model only out of the flying pose. Otherwise calling it on a standing
    // figure would wipe out the 30 degree turn.
    model.UnFly();
    EXPECT_NEAR(Quaternion::Angle(model.transform().localRotation(), Quaternion::Euler(0, 30, 0)), 0, 1e-3f);
}

// Frames until the animator enters an idle variation; -1 when none does within the time.
int FramesUntilVariation(Host& host, Animator& animator, float seconds) {
    // Counts at 60 frames a second, so 3 seconds are 180 frames. A hit gives the frame number
    // starting from 1, so any result above 0 means that a variation began.
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        host.Frame(1.0f / 60);
        // rfind with position 0 matches only at the start of the name, so every numbered variation
        // counts.
        if (animator.GetCurrentStateName().rfind("IdleVariation", 0) == 0) return i + 1;
    }
    return -1;
}

TEST_F(CharacterModelTest, LobbyFiguresFidgetOneVariationAtATime) {
    CharacterModel& figure = MakeFigure(true, 1);
    Animator& animator = *figure.CharacterAnimator();
    host.Frame(1.0f / 60);
    ASSERT_TRUE(figure.stayIdle);
    // One variation is pending: the figure stays idle and scheduled until it fires, 1 to 2.5 s on.
    int waited = 1;
    while (figure.stayIdle && waited < 200) {
        EXPECT_EQ(animator.GetCurrentStateName(), "Idle");
        host.Frame(1.0f / 60);
        ++waited;
    }
    EXPECT_GE(waited, 60);
    // 2.5 s is 150 frames, with one more for the frame on which the wait ends.
    EXPECT_LE(waited, 151);
    // stayIdle drops when the trigger fires, but the animator still needs some frames to enter the
    // variation.
    EXPECT_GT(FramesUntilVariation(host, animator, 0.5f), 0);
}

TEST_F(CharacterModelTest, BotsFidgetOnlyOutsideTheRaceAndPlayersNever) {
    Floor();
    // A player's character stands still without a round controller too.
    PlayerRig alone = MakePlayer();
    // Three seconds are longer than the longest wait of 2.5 s, so seeing nothing means that no
    // fidget was scheduled.
    EXPECT_EQ(FramesUntilVariation(host, *alone.model->CharacterAnimator(), 3.0f), -1);
    EXPECT_FALSE(alone.model->stayIdle);
    Component::Destroy(alone.player->gameObject());
    host.Frame(1.0f / 60);

    struct Case {
        const char* state;
        bool fidgets;
    };
    for (Case c : {Case{"GameCountdown", true}, Case{"GameEnd", true}, Case{"GameInProgress", false}}) {
        SCOPED_TRACE(c.state);
        Round(c.state);
        CharacterModel& bot = MakeBot();
        const int frames = FramesUntilVariation(host, *bot.CharacterAnimator(), 3.0f);
        EXPECT_EQ(frames > 0, c.fidgets);
        // The model sits below the bot's own object, so the root is destroyed; removing just the
        // model would leave the bot running into the next case.
        Component::Destroy(bot.transform().root().gameObject());
        host.Frame(1.0f / 60);
    }
    Round("GameCountdown");
    PlayerRig rig = MakePlayer();
    EXPECT_EQ(FramesUntilVariation(host, *rig.model->CharacterAnimator(), 3.0f), -1);
    EXPECT_EQ(rig.model->CharacterAnimator()->GetCurrentStateName(), "Idle");
    EXPECT_FALSE(rig.model->stayIdle);
}

TEST_F(CharacterModelTest, IdleTriggersAreClearedOnceInTheModelsLife) {
    Floor();
    Round("GameInProgress");
    PlayerRig rig = MakePlayer();
    CharacterModel& model = *rig.model;
    Animator& animator = *model.CharacterAnimator();
    // Left over from before: the first frame clears it.
    animator.SetTrigger("anim_ver3");
    host.Frames(20);
    // True means the clearing has been done, not that it is still asked for. From then on the
    // model leaves triggers alone, which is why the second one gets through to its variation.
    EXPECT_TRUE(model.resetAllTriggers);
    EXPECT_EQ(animator.GetCurrentStateName(), "Idle");
    // Later ones are not cleared again.
    animator.SetTrigger("anim_ver3");
    host.Frames(20);
    EXPECT_EQ(animator.GetCurrentStateName(), "IdleVariation3");
}

TEST_F(CharacterModelTest, RandomSkinsDressTheMeshInOneOfItsMaterials) {
    // Chosen before the player is made, as the skin is created along with it. The material is
    // looked up in the list instead of compared with a fixed one because the draw is random.
    values->skinIndex = 5;  // the patchwork skin draws its material
    PlayerRig rig = MakePlayer();
    host.Frame(1.0f / 60);
    auto* renderer = rig.model->skin->GetComponent<SkinnedMeshRenderer>();
    auto* random = rig.model->skin->GetComponent<RandomSkins>();
    ASSERT_TRUE(renderer && random);
    ASSERT_EQ(random->Skins.size(), 3u);
    ASSERT_TRUE(renderer->sharedMaterial());
    EXPECT_NE(std::find(random->Skins.begin(), random->Skins.end(), renderer->sharedMaterial()), random->Skins.end());

    // With an empty list there is nothing to draw from, so the component must report it in the log
    // and not pick an element.
    GameObject& bare = host.CreateGameObject("Bare");
    bare.AddComponent<SkinnedMeshRenderer>();
    bare.AddComponent<RandomSkins>();
    host.Frame(1.0f / 60);
    EXPECT_TRUE(host.log().Contains("has no materials to choose from"));
}

}  // namespace
