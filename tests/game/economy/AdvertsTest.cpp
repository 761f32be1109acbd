/*
 * Plays rounds with a local advertising service whose fill rate, load time and advert length are
 * set for each test. BeginWithAdverts slips that service and the advert component into the round's
 * start-up, and the tests then run the clock and read the log, the paused flag and the reward.
 * Because the service is simulated, retries, pauses and payouts can be checked to fractions of a
 * second. An advert on screen shows up as a paused host, which the tests use as their signal.
 */
#include <memory>
#include <vector>

#include "engine/services/LocalAdvertisingSdk.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "game/economy/IronSourceManager.h"
#include "game/round/RoundSummary.h"
#include "tests/game/round/RoundFixture.h"

namespace {

using namespace round_test;

// Rounds on the test course with the advert component the boot scene makes.
class Adverts : public RoundFixture {
protected:
    // Wraps the setup's own hook instead of replacing it: the service is installed first, then the
    // component that uses it, then the caller's hook runs if there is one. The old hook and the
    // settings are captured by value, so the new hook does not depend on this function's locals.
    void BeginWithAdverts(Setup setup, LocalAdvertisingSdk::Settings adverts) {
        auto before = setup.beforeStart;
        setup.beforeStart = [this, adverts, before](GameManager& gm) {
            host->System<Services>().SetAdvertising(std::make_unique<LocalAdvertisingSdk>(host->log(), adverts));
            host->CreateGameObject("IronSourceManager").AddComponent<IronSourceManager>().appKey = "test-key";
            // Calling an empty std::function would throw, and most setups here bring no hook of
            // their own.
            if (before) before(gm);
        };
        Begin(setup);
    }
    // Matches part of a line's text and keeps repeats in log order, so entry i of one list can be
    // paired with entry i of another, and the size serves as a count.
    std::vector<double> TimesOf(const char* line) const {
        std::vector<double> times;
        for (const LogLine& l : host->log().lines())
            if (l.text.find(line) != std::string::npos) times.push_back(l.time);
        return times;
    }
    // The local player reaches the finish; the round ends once the bots have filled the places.
    void FinishAndWaitForTheWayOn() {
        // A fatal assertion in a helper leaves only the helper. The calling test carries on, so
        // its later checks may fail as well.
        ASSERT_TRUE(RaceStarted());
        Touch(*round->localPlayer, 0);
        ASSERT_TRUE(RunUntil([&] { return round->gameState == round->GameEnd; }, 4));
        host->Run(3.6f, kFrame);
    }
};

TEST_F(Adverts, FailedLoadsAreRetriedThreeSecondsAfterEachFailure) {
    // With a fill rate of 0 every load fails after 0.5 s. If the first load starts at t, the next
    // ones start at t + 3.5 and t + 7, so 9 s leave room for the three starts and two failures
    // needed.
    BeginWithAdverts({}, {.fillRate = 0, .loadSeconds = 0.5});
    host->Run(9, kFrame);
    const auto started = TimesOf("Interstitial loading started");
    const auto failed = TimesOf("Interstitial loading failed - No fill");
    ASSERT_GE(failed.size(), 2u);
    // The loop reads started[i + 1] up to index 2, so three entries must exist before it begins.
    ASSERT_GE(started.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(failed[i] - started[i], 0.5, 0.05) << "load " << i;
        EXPECT_NEAR(started[i + 1] - failed[i], 3, 0.05) << "retry " << i;
    }
}

TEST_F(Adverts, TheRoundEndShowsAnInterstitialExceptInTrainingAndBesideTheDoublingOffer) {
    struct Case {
        const char* name;
        int round;
        bool tutorial;
        double fillRate;
        int requests;  // "Try show ads"
        int shown;
    };
    // A request and a shown advert are counted separately. In the last case nothing fills, so
    // there is no doubling to offer and an interstitial is asked for, but none can be shown: one
    // request, none shown.
    const Case cases[] = {
        {"a round that goes on", 0, false, 1, 1, 1},
        {"the training course", 0, true, 1, 0, 0},
        {"the final round with the doubling offered", 3, false, 1, 0, 0},
        {"the final round with no video to offer", 3, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginWithAdverts({.round = c.round, .qualifiedBefore = c.round > 0, .tutorial = c.tutorial},
                         {.fillRate = c.fillRate, .loadSeconds = 1, .advertSeconds = 5});
        FinishAndWaitForTheWayOn();
        EXPECT_EQ(host->log().Count("Try show ads"), c.requests);
        EXPECT_EQ(host->log().Count("Showing ads"), c.shown);
        // The offer needs both the final round, index 3, and a video that has loaded.
        EXPECT_EQ(values->CanDoubleReward(), c.round == 3 && c.fillRate > 0);
    }
}

// Between rounds a player sees how the round went, then the advert, then the standings with what
// comes next, then the next course: the standings are never hidden under the advert.
TEST_F(Adverts, BetweenRoundsTheBannerComesFirstThenTheAdvertThenTheStandingsThenTheNextCourse) {
    BeginWithAdverts({}, {.fillRate = 1, .loadSeconds = 1, .advertSeconds = 5});
    auto* summary = host->FindObjectOfType<RoundSummary>();
    ASSERT_TRUE(summary && summary->panel);
    const std::string course = Scene();
    ASSERT_TRUE(RaceStarted());
    Touch(*round->localPlayer, 0);
    ASSERT_TRUE(RunUntil([&] { return round->gameState == round->GameEnd; }, 4));
    EXPECT_TRUE(round->QualifiedCelebration && round->QualifiedCelebration->activeSelf());
    EXPECT_FALSE(summary->panel->activeSelf());

    ASSERT_TRUE(RunUntil([&] { return host->paused(); }, 3)) << "the advert";
    EXPECT_FALSE(summary->panel->activeSelf()) << "the standings wait for the advert";
    EXPECT_EQ(Scene(), course);
    // The advert lasts 5 s, so a limit of 6 covers it with a margin.
    ASSERT_TRUE(RunUntil([&] { return !host->paused(); }, 6));
    host->Frames(2, kFrame);
    EXPECT_TRUE(summary->panel->activeSelf()) << "the standings once the advert is over";
    EXPECT_EQ(summary->title->text, "Round 2 of 4 \u2014 15 \u2192 10");
    EXPECT_EQ(Scene(), course);
    // Two seconds must pass with the standings still up, and the change of course must then follow
    // within 3 more.
    host->Run(2, kFrame);
    EXPECT_EQ(Scene(), course) << "the standings stay a while";
    EXPECT_TRUE(RunUntil([&] { return Scene() != course; }, 3)) << "then the next course";
    EXPECT_EQ(host->log().Count("Showing ads"), 1);
}

TEST_F(Adverts, AnAdvertOnScreenPausesTheGameUntilItCloses) {
    BeginWithAdverts({}, {.fillRate = 1, .loadSeconds = 1, .advertSeconds = 5});
    // Loading takes 1 s, so after 2 s an interstitial is ready to be shown.
    host->Run(2, kFrame);
    ASSERT_TRUE(IronSourceManager::Instance->IsInterstitialAvailable());
    IronSourceManager::Instance->ShowInterstitial();
    host->Frame(kFrame);
    EXPECT_TRUE(host->paused());
    const double gameTime = host->clock().time;
    const uint64_t steps = host->clock().physicsStepCount;
    // Four seconds of frames inside a 5 s advert: the frames go by, but neither the game clock nor
    // the physics step count may move.
    host->Run(4, kFrame);
    EXPECT_TRUE(host->paused());
    EXPECT_EQ(host->clock().time, gameTime) << "game time stands still";
    EXPECT_EQ(host->clock().physicsStepCount, steps);
    ASSERT_TRUE(RunUntil([&] { return !host->paused(); }, 1.1f));
    // Allows only a sliver of game time around the moment of closing.
    EXPECT_NEAR(host->clock().time, gameTime, 0.02) << "no game time passed while it showed";
    // Closed: the next one is asked for 3 s of game time later.
    const size_t loads = TimesOf("Interstitial loading started").size();
    // The two runs straddle the 3 s mark: at 2.9 s there must be no new load, at 3.1 s exactly
    // one.
    host->Run(2.9f, kFrame);
    EXPECT_EQ(TimesOf("Interstitial loading started").size(), loads);
    host->Run(0.2f, kFrame);
    EXPECT_EQ(TimesOf("Interstitial loading started").size(), loads + 1);
}

TEST_F(Adverts, TheDoublingIsTakenOnceAndPaidOnlyAfterTheVideo) {
    BeginWithAdverts({.round = 3, .qualifiedBefore = true}, {.fillRate = 1, .loadSeconds = 1, .advertSeconds = 5});
    FinishAndWaitForTheWayOn();
    ASSERT_TRUE(values->placementUI);
    ASSERT_TRUE(values->CanDoubleReward());
    EXPECT_EQ(values->GetReward(), 300);
    Transform* doubling = values->placementUI->transform().Find("DoublingMenu/DoublingButton");
    ASSERT_TRUE(doubling);
    Button& button = *doubling->gameObject().GetComponent<Button>();
    button.Click();
    // The second click must have no effect. The checks below expect a single doubling, from 300 to
    // 600.
    button.Click();  // gone after the first tap
    host->Frame(kFrame);
    EXPECT_TRUE(host->paused());
    EXPECT_EQ(values->GetReward(), 300) << "not before the video has been watched";
    // Longer than the 5 s video, so the advert has closed and its reward has been paid by the time
    // it is checked.
    host->Run(6, kFrame);
    EXPECT_FALSE(host->paused());
    EXPECT_EQ(values->GetReward(), 600);
    EXPECT_FALSE(IronSourceManager::Instance->rewardCallback);
    // A second video that is watched doubles nothing: the action ran once and was cleared.
    host->Run(2, kFrame);
    // Shown without an action of its own, so a leftover from the first video would reveal itself
    // by raising the reward above 600.
    IronSourceManager::Instance->ShowRewardedVideo(nullptr);
    host->Run(6, kFrame);
    EXPECT_EQ(values->GetReward(), 600);
}

TEST_F(Adverts, ASecondAdvertComponentDestroysItselfAndLeavesTheFirst) {
    BeginWithAdverts({}, {});
    IronSourceManager* first = IronSourceManager::Instance.Get();
    GameObject& copy = host->CreateGameObject("IronSourceManager (copy)");
    copy.AddComponent<IronSourceManager>();
    // The copy needs a frame to remove itself. The single initialising line in the log shows that
    // it did not start the service a second time.
    host->Frame(kFrame);
    EXPECT_EQ(IronSourceManager::Instance.Get(), first);
    EXPECT_FALSE(host->FindByName("IronSourceManager (copy)"));
    EXPECT_EQ(host->log().Count("IronSource: initialising"), 1);
}

}  // namespace
