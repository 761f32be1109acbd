#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppRun.h"
#include "engine/services/PurchaseLedger.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

// A first run that buys the coin pack in the lobby and then a skin with it, then races.
std::vector<std::string> BuyingRun(const TempFolder& data) {
    return {"--headless", "--autoplay",         "--runs", "1",          "--seed",
            "1",          "--ad-fill",          "0",      "--buy-pack", "coins_500",
            "--data-dir", data.path().string(), "--quiet"};
}

// The next start: a run that buys nothing, so every purchase it reports was one left pending.
std::vector<std::string> NextRun(const TempFolder& data) {
    return {"--headless", "--autoplay",         "--runs", "1", "--seed", "2", "--ad-fill", "0",
            "--data-dir", data.path().string(), "--quiet"};
}

// The training's reward, claimed on its screen when the first training is won.
constexpr int kTutorialReward = 300;

// Every balance the report says the run had, from the empty one on. A purchase's "coins" is what
// the pack granted, on top of the balance before it; a skin's and a run's are the balance after.
std::set<int> Balances(const AppRun& run) {
    std::set<int> balances{0};
    int balance = 0;
    for (const auto& e : run.report) {
        const std::string event = e.at("event");
        if (event == "round_ended" && e.at("course") == "Level_training" && e.at("player_qualified").get<bool>())
            balance += kTutorialReward;
        else if (event == "purchase" && e.contains("coins")) balance += static_cast<int>(e.at("coins").get<double>());
        else if (e.contains("coins")) balance = static_cast<int>(e.at("coins").get<double>());
        balances.insert(balance);
    }
    return balances;
}

int Purchases(const AppRun& run) {
    int count = 0;
    for (const auto& e : run.report) count += e.at("event") == "purchase";
    return count;
}

std::vector<std::string> Granted(KeyValueStore& store) {
    std::vector<std::string> ids;
    std::istringstream record(store.GetString("purchasesGranted"));
    for (std::string id; record >> id;) ids.push_back(id);
    return ids;
}

struct Reference {
    std::set<int> balances;
    long cpuMicroseconds = 0;
};

// The whole buying run, untouched: the balances it goes through and the processor time it takes.
const Reference& WholeRun() {
    static const Reference reference = [] {
        Reference r;
        TempFolder data("tumblerun-killref");
        const fs::path cpu = data.path() / "cpu";
        AppRun run = AppRun::Start(BuyingRun(data), data.path() / "report.jsonl",
                                   {std::string("LD_PRELOAD=") + TUMBLERUN_KILL_AT_CPU_TIME,
                                    "ASAN_OPTIONS=verify_asan_link_order=0",
                                    "TUMBLERUN_TEST_CPU_US_TO=" + cpu.string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Purchases(run), 1) << "the autopilot no longer buys the pack";
        std::ifstream(cpu) >> r.cpuMicroseconds;
        r.balances = Balances(run);
        return r;
    }();
    return reference;
}

class AppKilledAtRandom : public testing::TestWithParam<int> {};

// The buying run killed with SIGKILL at moments drawn across its processor time, each on a fresh
// folder, then started again: the store opens as it was left, its balance is one the run had, and
// the pack bought before the kill is granted once, at the kill's run or at the next start.
TEST_P(AppKilledAtRandom, StoreOpensWithABalanceTheRunHadAndNoPurchaseGrantedTwice) {
    const Reference& reference = WholeRun();
    ASSERT_GT(reference.cpuMicroseconds, 0);
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    std::uniform_int_distribution<long> moment(0, reference.cpuMicroseconds * 9 / 10);
    constexpr int kTrials = 10;
    int killed = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const long at = moment(random);
        SCOPED_TRACE("killed after " + std::to_string(at) + " us of " + std::to_string(reference.cpuMicroseconds));
        TempFolder data("tumblerun-killed");
        AppRun run = AppRun::Start(BuyingRun(data), data.path() / "killed.jsonl",
                                   {std::string("LD_PRELOAD=") + TUMBLERUN_KILL_AT_CPU_TIME,
                                    "ASAN_OPTIONS=verify_asan_link_order=0",
                                    "TUMBLERUN_TEST_KILL_AFTER_CPU_US=" + std::to_string(at)});
        ASSERT_TRUE(run.exitCode == 128 + 9 || run.exitCode == 0) << run.output;
        killed += run.exitCode == 128 + 9;

        std::vector<std::string> grantedBefore;
        int bought = 0;
        if (fs::exists(data.path() / "prefs.sqlite")) {
            auto store = KeyValueStore::Open(data.path() / "prefs.sqlite");
            ASSERT_TRUE(store) << store.ErrorMessage();
            EXPECT_TRUE(store.Value()->Warnings().empty()) << store.Value()->Warnings()[0];
            const int coins = store.Value()->GetInt("coins");
            EXPECT_TRUE(reference.balances.count(coins)) << coins << " coins is no balance the run had";
            grantedBefore = Granted(*store.Value());
        }
        if (fs::exists(data.path() / "purchases.sqlite")) {
            auto ledger = PurchaseLedger::Open(data.path() / "purchases.sqlite");
            ASSERT_TRUE(ledger) << ledger.ErrorMessage();
            bought = ledger.Value()->Count("coins_500");
        }
        EXPECT_LE(bought, 1);
        EXPECT_LE(grantedBefore.size(), static_cast<size_t>(bought));

        AppRun next = AppRun::Start(NextRun(data), data.path() / "next.jsonl");
        ASSERT_EQ(next.exitCode, 0) << next.output;
        // A pack paid for and not yet granted is granted now, once; one granted before is not again.
        EXPECT_EQ(Purchases(next), bought - static_cast<int>(grantedBefore.size()));
        auto store = KeyValueStore::Open(data.path() / "prefs.sqlite");
        ASSERT_TRUE(store) << store.ErrorMessage();
        const std::vector<std::string> granted = Granted(*store.Value());
        EXPECT_EQ(granted.size(), static_cast<size_t>(bought));
        EXPECT_EQ(std::set<std::string>(granted.begin(), granted.end()).size(), granted.size());
        auto ledger = PurchaseLedger::Open(data.path() / "purchases.sqlite");
        ASSERT_TRUE(ledger) << ledger.ErrorMessage();
        EXPECT_TRUE(ledger.Value()->Pending().empty());
        // The run's end says the balance; the frame the app ends in may still start loading a course.
        const auto end = std::find_if(next.report.rbegin(), next.report.rend(),
                                      [](const nlohmann::json& e) { return e.at("event") == "run_ended"; });
        ASSERT_NE(end, next.report.rend()) << "the next run never ended";
        EXPECT_EQ(store.Value()->GetInt("coins"), static_cast<int>(end->at("coins").get<double>()));
    }
    EXPECT_GE(killed, kTrials - 1) << "most moments must fall inside the run";
}

// Six seeds of ten kills each: sixty kills, in cases CTest can run side by side.
INSTANTIATE_TEST_SUITE_P(Moments, AppKilledAtRandom, testing::Range(1, 7));

}  // namespace
