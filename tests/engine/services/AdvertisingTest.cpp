/*
 * Runs the local advertising service on a made-up clock, where time moves only by the values
 * passed to Tick. Events are collected in the order they arrive, so the tests can compare whole
 * sequences. One test draws many interstitial loads to check the fill rate and its seed, the other
 * takes one rewarded video from loading to closing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/LocalAdvertisingSdk.h"

namespace {

// Which of 200 loads in a row are filled.
std::vector<bool> Fills(LocalAdvertisingSdk::Settings settings) {
    Log log;
    LocalAdvertisingSdk adverts(log, settings);
    std::vector<bool> fills;
    adverts.interstitialReady.Add([&] { fills.push_back(true); });
    adverts.interstitialLoadFailed.Add([&](const std::string&) { fills.push_back(false); });
    adverts.Init("key", {AdKind::Interstitial});
    double now = 0;
    // Counts answers, not loads asked for: either handler adds one entry. Half a second is the
    // load time used by the callers, so one tick brings the answer. A filled advert is shown and
    // given 10 more seconds before the next load.
    while (fills.size() < 200) {
        adverts.LoadInterstitial();
        adverts.Tick(now += 0.5);
        if (adverts.IsInterstitialReady()) {
            adverts.ShowInterstitial("test");
            adverts.Tick(now += 10);
        }
    }
    return fills;
}

TEST(LocalAdverts, FillRateIsSeededAndHeldToItsBounds) {
    const auto a = Fills({.fillRate = 0.5, .loadSeconds = 0.5, .seed = 3});
    EXPECT_EQ(a, Fills({.fillRate = 0.5, .loadSeconds = 0.5, .seed = 3})) << "one seed, one sequence";
    EXPECT_NE(a, Fills({.fillRate = 0.5, .loadSeconds = 0.5, .seed = 4}));
    const auto filled = std::count(a.begin(), a.end(), true);
    // A rate of 0.5 over 200 loads should fill about 100; 30 either way is some four standard
    // deviations.
    EXPECT_GT(filled, 70);
    EXPECT_LT(filled, 130);
    // The ends of the range leave nothing to chance, so no seed is given here.
    const auto none = Fills({.fillRate = 0, .loadSeconds = 0.5});
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
    const auto all = Fills({.fillRate = 1, .loadSeconds = 0.5});
    EXPECT_EQ(std::count(all.begin(), all.end(), false), 0);
}

TEST(LocalAdverts, ARewardedVideoIsKeptReadyAndRewardsBeforeItCloses) {
    Log log;
    LocalAdvertisingSdk adverts(log, {.fillRate = 1, .loadSeconds = 2, .advertSeconds = 30});
    std::vector<std::string> heard;
    adverts.advertOpened.Add(
        [&](AdKind kind, const std::string& where) { heard.push_back(std::string(AdKindName(kind)) + " " + where); });
    adverts.advertFinished.Add([&](AdKind) { heard.push_back("finished"); });
    adverts.rewardedVideoRewarded.Add([&](const AdPlacement&) { heard.push_back("rewarded"); });
    adverts.rewardedVideoClosed.Add([&] { heard.push_back("closed"); });
    adverts.Init("key", {AdKind::Interstitial, AdKind::RewardedVideo});
    // Loading takes 2 s from the start, so the video is still missing at 1.9 and there at 2.0.
    adverts.Tick(1.9);
    EXPECT_FALSE(adverts.IsRewardedVideoAvailable());
    adverts.Tick(2.0);
    ASSERT_TRUE(adverts.IsRewardedVideoAvailable());
    adverts.ShowRewardedVideo("DoubleReward");
    EXPECT_TRUE(adverts.IsShowing());
    EXPECT_FALSE(adverts.IsRewardedVideoAvailable());
    adverts.Tick(12);
    // Shown at 2 for 30 s, it ends at 32, and at 12 there are 20 left.
    EXPECT_DOUBLE_EQ(adverts.showing().secondsLeft, 20);
    adverts.Tick(32);
    EXPECT_FALSE(adverts.IsShowing());
    EXPECT_EQ(heard, (std::vector<std::string>{"rewarded_video DoubleReward", "finished", "rewarded", "closed"}));
    // Two seconds after the close at 32 the next video has loaded, with no load call made here.
    adverts.Tick(34);
    EXPECT_TRUE(adverts.IsRewardedVideoAvailable()) << "the next one is loaded by the service itself";
}

}  // namespace
