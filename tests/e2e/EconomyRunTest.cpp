#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppRun.h"
#include "engine/services/PurchaseLedger.h"
#include "engine/storage/KeyValueStore.h"

namespace {

using Json = nlohmann::json;

std::vector<std::string> Args(const TempFolder& data, const char* fill, std::vector<std::string> more = {},
                              int seed = 1) {
    std::vector<std::string> args{"--headless", "--autoplay", "--runs",       "1", "--seed",     std::to_string(seed),
                                  "--ad-fill",  fill,         "--ad-seconds", "5", "--data-dir", data.path().string(),
                                  "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

bool Won(const AppRun& run) {
    for (const Json& e : run.report)
        if (e.at("event") == "placement_shown") return true;
    return false;
}

// A fresh install's first run that the autopilot wins: the first of a few seeds that gives one, so
// that the test does not hang on how one seed happens to play.
AppRun WonRun(const TempFolder& data, const char* fill) {
    AppRun run;
    for (int seed = 1; seed <= 8; ++seed) {
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
        run = AppRun::Start(Args(data, fill, {}, seed), data.path() / "report.jsonl");
        if (run.exitCode != 0 || Won(run)) break;
    }
    return run;
}

// What came after each round's end, up to the next round or the run's end: the adverts shown and
// whether the placement screen came up.
struct AfterRound {
    std::string course;
    std::vector<std::string> adverts;
    bool placement = false;
    bool doublingOffered = false;
};

std::vector<AfterRound> RoundEnds(const AppRun& run) {
    std::vector<AfterRound> ends;
    for (const Json& e : run.report) {
        const std::string event = e.at("event");
        if (event == "round_ended") ends.push_back({e.at("course"), {}, false, false});
        else if (event == "round_started" || ends.empty()) continue;
        else if (event == "advert_shown") ends.back().adverts.push_back(e.at("kind"));
        else if (event == "placement_shown") {
            ends.back().placement = true;
            ends.back().doublingOffered = e.at("doubling_offered");
        }
    }
    return ends;
}

// With every advert filled: an interstitial after each round but the training and the won final,
// where the doubling is offered and taken through a rewarded video.
TEST(AppAdverts, EveryAdvertFilledShowsInterstitialsBetweenRoundsAndDoublesTheReward) {
    TempFolder data("tumblerun-ads-on");
    AppRun run = WonRun(data, "1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(Won(run)) << "no seed of the few tried won a run";
    const auto ends = RoundEnds(run);
    ASSERT_EQ(ends.size(), 5u) << "the training and four rounds, the last one won";
    EXPECT_EQ(ends[0].course, "Level_training");
    EXPECT_TRUE(ends[0].adverts.empty()) << "no interstitial after the training course";
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(ends[i].adverts, std::vector<std::string>{"interstitial"}) << "round " << i;
    ASSERT_TRUE(ends[4].placement);
    EXPECT_TRUE(ends[4].doublingOffered);
    EXPECT_EQ(ends[4].adverts, std::vector<std::string>{"rewarded_video"})
        << "the doubling, and no interstitial beside it";
    ASSERT_EQ(run.Events().back(), "run_ended");
    EXPECT_EQ(run.report.back().at("doubled"), true);
    // Doubled: twice what the placement screen offered for the place the run ended in.
    int offered = -1;
    for (const Json& e : run.report)
        if (e.at("event") == "placement_shown") offered = e.at("reward").get<int>();
    EXPECT_GT(offered, 0);
    EXPECT_EQ(run.report.back().at("reward"), 2 * offered);
    // The game stood still while each advert showed: the next event comes a whole advert later.
    for (size_t i = 0; i + 1 < run.report.size(); ++i) {
        if (run.report[i].at("event") != "advert_shown") continue;
        EXPECT_GE(run.report[i + 1].at("t").get<double>() - run.report[i].at("t").get<double>(), 5.0);
    }
}

TEST(AppAdverts, NoAdvertFilledShowsNoneAndOffersNoDoubling) {
    TempFolder data("tumblerun-ads-off");
    AppRun run = WonRun(data, "0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(Won(run)) << "no seed of the few tried won a run";
    const auto ends = RoundEnds(run);
    ASSERT_EQ(ends.size(), 5u) << "the training and four rounds, the last one won";
    for (const AfterRound& end : ends) EXPECT_TRUE(end.adverts.empty()) << end.course;
    ASSERT_TRUE(ends[4].placement);
    EXPECT_FALSE(ends[4].doublingOffered);
    EXPECT_EQ(run.report.back().at("doubled"), false);
    EXPECT_EQ(run.report.back().at("reward"), 300);
}

// Told to buy a coin pack, the autopilot buys it in the lobby, then the skin it now affords (500
// with the pack alone); the coins, the skin and the store's record all last.
TEST(AppShop, TheAutopilotBuysTheCoinPackThenAnAffordableSkin) {
    TempFolder data("tumblerun-shop");
    AppRun run = AppRun::Start(Args(data, "0", {"--buy-pack", "coins_500"}), data.path() / "report.jsonl");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<Json> shop;
    for (const Json& e : run.report)
        if (e.at("event") == "purchase" || e.at("event") == "skin_bought") shop.push_back(e);
    ASSERT_EQ(shop.size(), 2u);
    EXPECT_EQ(shop[0].at("product"), "coins_500");
    EXPECT_EQ(shop[0].at("coins"), 500);
    EXPECT_EQ(shop[1].at("index"), 1);
    EXPECT_EQ(shop[1].at("price"), 500);

    auto store = KeyValueStore::Open(data.path() / "prefs.sqlite");
    ASSERT_TRUE(store) << store.ErrorMessage();
    EXPECT_EQ(store.Value()->GetString("skinsUnlocked"), "++----");
    // The balance after the skin, plus the run's reward: the pack's coins were saved.
    EXPECT_EQ(store.Value()->GetInt("coins"),
              shop[1].at("coins").get<int>() + run.report.back().at("reward").get<int>());
    auto ledger = PurchaseLedger::Open(data.path() / "purchases.sqlite");
    ASSERT_TRUE(ledger) << ledger.ErrorMessage();
    EXPECT_EQ(ledger.Value()->Count("coins_500"), 1);
    EXPECT_TRUE(ledger.Value()->Pending().empty());
}

TEST(AppShop, ABadShopFlagIsRefusedAtStart) {
    TempFolder data("tumblerun-shop-flags");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--buy-pack", "coins_none"}, "no product 'coins_none'"},
        {{"--ad-fill", "1.5"}, "--ad-fill"},
        {{"--ad-seconds", "-1"}, "--ad-seconds"},
    };
    for (const Case& c : cases) {
        AppRun run = AppRun::Start(Args(data, "1", c.args), data.path() / "report.jsonl");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
