/*
 * Checks the boost cycle end to end: points grow or are picked up, a full bar allows one ride, and
 * the ride runs the bar down before growth starts again. The player's boosterPoints decide what is
 * allowed, while the bar's actualPoints are the picture, which moves over several frames and can
 * lag behind or pass full slightly. So tests fill the points first and run frames before they read
 * the bar. The round's gameState matters when growth starts, and the chosen transportIndex is set
 * before the player is made or the icon runs its first frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/ComponentTypes.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/characters/ModelTestRig.h"

using namespace model_test;

namespace {

// Frame length equal to the bar's default fixedDeltaTime of 0.02, so one frame makes one pass of
// the bar's animations and the expected values can be counted in frames.
constexpr float kStep = 0.02f;

class BoostersTest : public ModelWorld {
protected:
    // A player on the floor of a course whose race is running, its bar full.
    PlayerRig RacingPlayer() {
        // The floor and the running round come before the player, and the one frame lets the
        // player's first update run before a test touches it.
        Floor();
        Round("GameInProgress");
        PlayerRig rig = MakePlayer();
        host.Frame(kStep);
        return rig;
    }
    // Adds a whole bar of points, which count at once; the bar on screen follows later. Tests that
    // read actualPoints as full run another second first.
    static void FillBar(PlayerRig& rig) {
        rig.player->AddBoosterPoints(1);
        EXPECT_TRUE(rig.player->allowBoost());
    }
    // Frames of `dt` until the boost is over; the number of frames it lasted.
    int FramesOfBoost(const PlayerRig& rig, float dt) {
        // The limit of 2000 frames, 40 s at 0.02, turns a boost that never ends into a failed
        // count instead of a hanging test.
        int frames = 0;
        while (rig.player->IsBoostActive && frames < 2000) {
            host.Frame(dt);
            ++frames;
        }
        return frames;
    }
    GameObject& BoosterItem(Vec3 position) {
        GameObject* item = host.Instantiate(Template{"PowerBooster"}, position);
        EXPECT_TRUE(item);
        return *item;
    }
};

TEST_F(BoostersTest, TuningDefaultsAndRanges) {
    const FieldInfo* value = ComponentTypes::Shared().Find("PowerBooster")->fields.FindField("valueOfBooster");
    ASSERT_TRUE(value && value->range);
    EXPECT_EQ(value->range->min, 1);
    EXPECT_EQ(value->range->max, 100);

    GameObject& barObject = host.CreateGameObject("Bar");
    auto& bar = barObject.AddComponent<BoosterBarController>();
    EXPECT_EQ(bar.actualPoints, 0);
    EXPECT_EQ(bar.newPointsToAdd, 0);
    EXPECT_EQ(bar.timeToAddPoints, 1.0f);
    EXPECT_EQ(bar.fixedDeltaTime, 0.02f);

    PlayerRig rig = MakePlayer();
    EXPECT_EQ(rig.player->timeToFullBoosterBar, 40);
    EXPECT_EQ(rig.player->BoostSpeed, 12);
    EXPECT_EQ(rig.player->BoosterDuration, 7);
}

// An item already picked up gives 0 whatever its value, so 55 gives 55 when fresh and nothing when
// taken. Reading the value does not mark the item: WasPickedUp still returns what was set.
TEST_F(BoostersTest, AnItemGivesItsValueOnce) {
    struct Case {
        float value;
        bool picked;
        float gives;
    };
    for (Case c : {Case{1, false, 1}, Case{55, false, 55}, Case{55, true, 0}, Case{100, true, 0}}) {
        GameObject& item = host.CreateGameObject("Item");
        auto& booster = item.AddComponent<PowerBooster>();
        booster.valueOfBooster = c.value;
        booster.SetWasPickedUp(c.picked);
        EXPECT_EQ(booster.GetValueOfBooster(), c.gives) << c.value << (c.picked ? " picked" : "");
        EXPECT_EQ(booster.WasPickedUp(), c.picked);
    }
}

TEST_F(BoostersTest, ThePickupAnimationSpreadsItsPointsOverTimeToAddPoints) {
    PlayerRig rig = MakePlayer();
    BoosterBarController& bar = *rig.bar;
    bar.ChangeSliderValue(0.25f);
    EXPECT_FLOAT_EQ(bar.slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(bar.fillBack->fillAmount(), 0.25f);

    // 1 s over 0.02 s physics steps: 50 passes of 0.01, one a frame at 50 frames a second.
    bar.BoosterPickedUp(0.5f);
    EXPECT_EQ(bar.newPointsToAdd, 0.5f);
    EXPECT_NEAR(bar.actualPoints, 0.26f, 1e-5f) << "the first pass is at once";
    // The pass made at once plus 24 frames is 25 passes of 0.01, so the bar goes from 0.25 to 0.5.
    // The next 40 frames offer more than the 25 passes left, which shows that it stops at 0.75.
    host.Frames(24, kStep);
    EXPECT_NEAR(bar.actualPoints, 0.5f, 1e-4f);
    host.Frames(40, kStep);
    EXPECT_NEAR(bar.actualPoints, 0.75f, 1e-4f);
    EXPECT_NEAR(bar.fillBack->fillAmount(), 0.75f, 1e-4f);
}

TEST_F(BoostersTest, TheFastFillTakesOverFromAPickupAndRisesAtOnePerSecond) {
    PlayerRig rig = MakePlayer();
    BoosterBarController& bar = *rig.bar;
    bar.BoosterPickedUp(0.9f);
    // The pickup adds 0.9 / 50 = 0.018 a pass, so it is still far from done when the fast fill
    // replaces it. Were both running, each later frame would add 0.038 instead of 0.02.
    host.Frames(9, kStep);
    const float before = bar.actualPoints;
    bar.NormalizeSliderValue();
    host.Frames(5, kStep);
    // Six ticks in five frames, because the fast fill also makes its first tick inside the call.
    EXPECT_NEAR(bar.actualPoints, before + 6 * 0.02f, 1e-4f);
    host.Frames(100, kStep);
    // Up to one tick past full, and none of the stopped pickup's points on top.
    EXPECT_GE(bar.actualPoints, 1.0f - 1e-5f);
    EXPECT_LT(bar.actualPoints, 1.02f + 1e-5f);
    // actualPoints may pass 1 by part of a tick, but the slider must not show more than full.
    EXPECT_LE(bar.slider->value(), 1.0f);

    // A tick of 0 would never end: the bar fills at once instead.
    bar.actualPoints = 0.3f;
    bar.fixedDeltaTime = 0;
    bar.NormalizeSliderValue();
    EXPECT_EQ(bar.actualPoints, 1.0f);
    EXPECT_TRUE(host.log().Contains("fixedDeltaTime must be above 0"));
}

TEST_F(BoostersTest, PassiveGrowthWaitsOnceBeforeTheRaceThenFillsTheBar) {
    Floor();
    GameManager& race = Round("GameCountdown");
    PlayerRig rig = MakePlayer();
    // Growth adds 0.1 / timeToFullBoosterBar a tick, here 0.1 / 4 = 0.025. It is set before the
    // first frame, so growth runs at this rate from its start.
    rig.player->timeToFullBoosterBar = 4;  // a tick of 0.025 every 0.1 s
    host.Frame(kStep);
    host.Run(3.9f, kStep);
    EXPECT_EQ(rig.player->boosterPoints, 0) << "no growth in the first 4 s before the race";
    // Growth has passed its one wait by the time the second run is under way, so a state other
    // than the race no longer holds it back.
    race.gameState = "GameEnd";  // never looked at again
    host.Run(1.1f, kStep);
    // Each tick waits 0.1 s and resumes on a frame, so a second gives 9 or 10 ticks.
    EXPECT_GE(rig.player->boosterPoints, 0.025f * 8 - 1e-4f);
    EXPECT_LE(rig.player->boosterPoints, 0.025f * 11 + 1e-4f);
    EXPECT_NEAR(rig.bar->actualPoints, rig.player->boosterPoints, 1e-4f);

    // Forty ticks of 0.025 fill the bar. At 0.1 to 0.12 s a tick that takes at most 4.8 s, so this
    // run is long enough even for the slowest case.
    host.Run(5.0f, kStep);
    EXPECT_TRUE(rig.player->allowBoost());
    EXPECT_EQ(rig.player->boosterPoints, 1.0f);
    host.Run(2.0f, kStep);
    EXPECT_EQ(rig.player->boosterPoints, 1.0f) << "growth stops once the bar is full";
    EXPECT_GE(rig.bar->actualPoints, 1.0f - 1e-5f);
}

TEST_F(BoostersTest, TryApplyBoostStartsOneBoostOnlyFromAFullBar) {
    PlayerRig rig = RacingPlayer();
    GameObject& ready = host.CreateGameObject("Ready");
    ready.SetActive(false);
    rig.bar->readyLabel = &ready;
    rig.player->TryApplyBoost();
    EXPECT_FALSE(rig.player->IsBoostActive) << "the bar is not full";

    FillBar(rig);
    host.Run(1.0f, kStep);  // the bar's fast fill
    EXPECT_TRUE(ready.activeSelf()) << "a full bar says the booster is ready";
    rig.player->TryApplyBoost();
    EXPECT_TRUE(rig.player->IsBoostActive);
    EXPECT_FALSE(rig.player->allowBoost());
    // A second request during the ride must do nothing; the exact zero checked after the ride
    // would not hold if it ran the points down again.
    rig.player->TryApplyBoost();
    // The race ends during the ride: growth after it waits 4 s once.
    round->gameState = "GameEnd";
    FramesOfBoost(rig, kStep);

    // One ride ran the bar down once, and the logic value is exactly empty.
    EXPECT_FALSE(rig.player->IsBoostActive);
    EXPECT_EQ(rig.player->boosterPoints, 0.0f);
    // The fast fill may have left the picture up to one tick of 0.02 past full, and the ride takes
    // off exactly 1, so a small rest can remain although boosterPoints is exactly 0.
    EXPECT_NEAR(rig.bar->actualPoints, 0, 0.03f);
    EXPECT_FALSE(ready.activeSelf()) << "the ride used it";
    host.Run(3.9f, kStep);
    EXPECT_EQ(rig.player->boosterPoints, 0.0f);
    // Together with the 3.9 s before it this makes 4.2 s, just past the wait, so the first growth
    // tick has to fall in between.
    host.Run(0.3f, kStep);
    EXPECT_GT(rig.player->boosterPoints, 0) << "growth starts again after the ride";
    EXPECT_FALSE(rig.player->IsBoostActive);
}

TEST_F(BoostersTest, EachVehicleRidesOnItsCapsuleHeightWithItsAnimation) {
    struct Case {
        int index;
        float height;
        const char* state;  // the skin's state while riding
    };
    // Indexes 4 and -1 have no vehicle: the boost still runs, but the capsule keeps its height of
    // 0.5 on foot, the skin stays in Idle and none of the four vehicles is shown.
    const Case cases[] = {{0, 0.4f, "RideOneWheelBike"}, {1, 0.42f, "RideRollers"}, {2, 0.395f, "RideScooter"},
                          {3, 0.08f, "RideSkate"},       {4, 0.5f, "Idle"},         {-1, 0.5f, "Idle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Set before the player is made, since BoosterId is expected to match it during the ride.
        values->transportIndex = c.index;
        PlayerRig rig = RacingPlayer();
        FillBar(rig);
        rig.player->TryApplyBoost();
        // Fifteen frames, 0.3 s, give the animator time to finish its change into the riding state
        // before the name is compared.
        host.Frames(15, kStep);
        EXPECT_EQ(rig.player->BoosterId(), c.index);
        EXPECT_EQ(rig.capsule->center(), Vec3(0, c.height, 0));
        EXPECT_EQ(rig.model->CharacterAnimator()->GetCurrentStateName(), c.state);
        EXPECT_TRUE(rig.model->CharacterAnimator()->GetBool("IsBoostActive"));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.vehicles[static_cast<size_t>(i)]->activeSelf(), i == c.index) << i;

        FramesOfBoost(rig, kStep);
        EXPECT_EQ(rig.capsule->center(), Vec3(0, 0.5f, 0));
        EXPECT_FALSE(rig.model->CharacterAnimator()->GetBool("IsBoostActive"));
        for (GameObject* vehicle : rig.vehicles) EXPECT_FALSE(vehicle->activeSelf());
        // The player goes before the next case makes another, so that two of them never share the
        // same spot.
        Component::Destroy(rig.player->gameObject());
        host.Frame(kStep);
    }
}

TEST_F(BoostersTest, ABoostRunsDurationOverTwoPhysicsStepsInPassesOfAtLeastAFrame) {
    struct Case {
        float frame;
        int frames;  // 175 passes of one 0.02 s wait, each resuming on the first frame after it
    };
    // The 7 s BoosterDuration over 2 * 0.02 gives 175 passes. Frames of 0.02 and 0.05 make one
    // pass each, but a 1/60 frame is shorter than the wait, so a pass takes two frames and the
    // ride 350. In seconds the ride lasts 3.5, 8.75 and about 5.8.
    for (Case c : {Case{0.02f, 175}, Case{1.0f / 60, 350}, Case{0.05f, 175}}) {
        SCOPED_TRACE(c.frame);
        PlayerRig rig = RacingPlayer();
        FillBar(rig);
        host.Run(1.0f, kStep);
        // Read from the bar instead of taken as 1, because the fast fill can end a little above
        // full and the ride subtracts from where it stopped.
        const float full = rig.bar->actualPoints;
        rig.player->TryApplyBoost();
        host.Frames(10, kStep == c.frame ? kStep : c.frame);
        if (c.frame == kStep) {
            EXPECT_NEAR(rig.bar->actualPoints, full - 10.0f / 175, 1e-4f);
        }
        EXPECT_NEAR(FramesOfBoost(rig, c.frame) + 10, c.frames, 1);
        // Run down by exactly the full bar; the race goes on, so growth adds its first tick at once.
        const float tick = 0.1f / rig.player->timeToFullBoosterBar;
        EXPECT_EQ(rig.player->boosterPoints, tick);
        EXPECT_NEAR(rig.bar->actualPoints, full - 1 + tick, 1e-3f);
        Component::Destroy(rig.player->gameObject());
        host.Frame(kStep);
    }
}

TEST_F(BoostersTest, ItemsFillTheBarOnlyWhileItIsGrowing) {
    struct Case {
        const char* when;
        bool full;
        bool riding;
        bool alreadyPicked;
        bool fills;
        bool removed;
    };
    // A full bar or a ride wastes the item: it is removed but gives nothing. One already marked as
    // taken is neither used nor removed.
    const Case cases[] = {
        {"growing", false, false, false, true, true},
        {"full", true, false, false, false, true},
        {"riding", true, true, false, false, true},
        {"already taken", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        PlayerRig rig = RacingPlayer();
        if (c.full) FillBar(rig);
        if (c.riding) rig.player->TryApplyBoost();
        host.Frame(kStep);
        const float points = rig.player->boosterPoints;
        const float shown = rig.bar->actualPoints;

        // Placed right on the player so that the two overlap, and the following three frames let
        // the pickup happen.
        GameObject& item = BoosterItem(rig.player->transform().position());
        auto* booster = item.GetComponent<PowerBooster>();
        booster->SetWasPickedUp(c.alreadyPicked);
        // The reference turns empty once the item is destroyed, which is how removal is seen; the
        // raw pointers must not be used after that.
        Ref<GameObject> itemRef = &item;
        host.Frames(3, kStep);

        EXPECT_EQ(!itemRef, c.removed);
        if (c.fills) {
            // Exactly 1 although growth may have added something before: points are capped at a
            // full bar.
            EXPECT_EQ(rig.player->boosterPoints, 1.0f);
            EXPECT_TRUE(rig.player->allowBoost());
            EXPECT_EQ(rig.bar->newPointsToAdd, 1.0f);
            EXPECT_GT(rig.bar->actualPoints, shown);
        } else if (!c.riding) {
            // The margin of 0.01 leaves room for a few growth ticks of 0.0025 during the three
            // frames, yet would catch any real item value.
            EXPECT_NEAR(rig.player->boosterPoints, points, 0.01f);
            EXPECT_EQ(rig.bar->newPointsToAdd, 0);
        } else {
            // The points are not compared here because the ride itself is running them down.
            EXPECT_EQ(rig.bar->newPointsToAdd, 0);
            EXPECT_TRUE(rig.player->IsBoostActive);
        }
        Component::Destroy(rig.player->gameObject());
        if (itemRef) Component::Destroy(*itemRef);
        host.Frame(kStep);
    }
}

TEST_F(BoostersTest, StartingABoostClosesAnOpenGlider) {
    Floor();
    Round("GameInProgress");
    PlayerRig rig = MakePlayer({0, 12, 0});
    GameObject& glider = host.CreateGameObject("Glider");
    glider.transform().SetParent(&rig.player->transform(), false);
    rig.player->glider = &glider;
    host.Run(0.6f, kStep);  // falling, high enough to glide
    // A jump in the air at this height opens the glider, which lowers gravity below its normal
    // Gravity. Both are asserted first, so the checks after the boost cannot pass on a glider that
    // never opened.
    rig.player->Jump();
    ASSERT_TRUE(rig.player->isGliderActive());
    host.Frame(kStep);
    ASSERT_LT(rig.player->gravity, rig.player->Gravity);

    FillBar(rig);
    rig.player->TryApplyBoost();
    // No frame runs after TryApplyBoost, so closing the glider and restoring gravity must happen
    // within the call.
    EXPECT_FALSE(rig.player->isGliderActive());
    EXPECT_FALSE(glider.activeSelf());
    EXPECT_EQ(rig.player->gravity, rig.player->Gravity);
}

TEST_F(BoostersTest, TheBoosterIconShowsTheChosenVehicle) {
    GameObject& button = host.CreateGameObject("BoosterButton");
    auto& icon = button.AddComponent<Image>();
    host.Frame(kStep);
    auto& changer = button.AddComponent<boosterIconChanger>();
    changer.wheel = Sprite{"BoosterIconWheel", {96, 96}};
    changer.rollers = Sprite{"BoosterIconRollers", {96, 80}};
    changer.scooter = Sprite{"BoosterIconScooter", {88, 96}};
    changer.skate = Sprite{"BoosterIconSkate", {112, 64}};
    changer.boosterIcon = &icon;
    values->transportIndex = 2;
    // The sprites, the icon and the index are all in place before the changer's first frame, in
    // which it picks the picture for index 2 by itself.
    host.Frame(kStep);
    EXPECT_EQ(icon.sprite.name, "BoosterIconScooter");

    const char* names[] = {"BoosterIconWheel", "BoosterIconRollers", "BoosterIconScooter", "BoosterIconSkate"};
    for (int i = 0; i < 4; ++i) {
        changer.SetImage(i);
        EXPECT_EQ(icon.sprite.name, names[i]);
    }
    // Any other index keeps the picture and only resizes it.
    icon.rectTransform().SetSize({10, 10});
    // The loop ended on index 3, so the skate picture is still shown, and the size goes from 10 by
    // 10 back to that sprite's own 112 by 64.
    changer.SetImage(9);
    EXPECT_EQ(icon.sprite.name, "BoosterIconSkate");
    EXPECT_EQ(icon.rectTransform().size().x, 112);
    EXPECT_EQ(icon.rectTransform().size().y, 64);
}

}  // namespace
