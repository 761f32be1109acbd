#include <gtest/gtest.h>

#include <fstream>

#include "AppRun.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FirstRunToTheLobby(const TempFolder& data) {
    return {"--headless", "--autoplay", "--until-scene",      "Lobby",  "--seed",
            "3",          "--data-dir", data.path().string(), "--quiet"};
}

int SavedCoins(const fs::path& folder, std::string* game = nullptr) {
    auto store = KeyValueStore::Open(folder / "prefs.sqlite");
    EXPECT_TRUE(store) << store.ErrorMessage();
    if (!store) return -1;
    if (game) *game = store.Value()->GetString("game");
    return store.Value()->GetInt("coins");
}

// The app is killed just before each write or sync that reaches its store in turn, from the first
// at start to the last of the training's reward, then started again: the reward is never paid twice
// and never lost.
TEST(AppRewardKill, KilledAtAnyWriteOfAFirstRunTheRewardIsPaidOnce) {
    const std::string preload = std::string("LD_PRELOAD=") + TUMBLERUN_KILL_AT_WRITE;
    // A sanitized app would refuse a library loaded ahead of its runtime.
    const std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    int writes = 0;
    {
        TempFolder data("tumblerun-count");
        const fs::path count = data.path() / "writes";
        AppRun run = AppRun::Start(FirstRunToTheLobby(data), data.path() / "report.jsonl",
                                   {preload, asan, "TUMBLERUN_TEST_COUNT_WRITES_TO=" + count.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::ifstream(count) >> writes;
        ASSERT_EQ(SavedCoins(data.path()), 300) << "the autopilot no longer wins the training with --seed 3: "
                                                   "choose a seed that does";
    }
    ASSERT_GT(writes, 5);
    for (int at = 1; at <= writes; ++at) {
        SCOPED_TRACE("killed at write " + std::to_string(at) + " of " + std::to_string(writes));
        TempFolder data("tumblerun-kill");
        AppRun killed = AppRun::Start(FirstRunToTheLobby(data), data.path() / "killed.jsonl",
                                      {preload, asan, "TUMBLERUN_TEST_KILL_AT_WRITE=" + std::to_string(at)});
        ASSERT_EQ(killed.exitCode, 128 + 9) << killed.output;
        std::string game;
        const int coins = SavedCoins(data.path(), &game);
        EXPECT_TRUE(coins == 0 || coins == 300) << coins;
        EXPECT_EQ(game == "played", coins == 300) << game;

        AppRun again = AppRun::Start(FirstRunToTheLobby(data), data.path() / "again.jsonl");
        ASSERT_EQ(again.exitCode, 0) << again.output;
        EXPECT_EQ(SavedCoins(data.path(), &game), 300);
        EXPECT_EQ(game, "played");
    }
}

// Ending the app as soon as the lobby loads, on a fresh folder, twice: the training is not
// played again and its reward is paid once.
TEST(AppRewardKill, AppEndedInTheLobbysFirstFrameKeepsTheTrainingBehindIt) {
    TempFolder data("tumblerun-untillobby");
    AppRun first = AppRun::Start(FirstRunToTheLobby(data), data.path() / "first.jsonl");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    AppRun second = AppRun::Start(FirstRunToTheLobby(data), data.path() / "second.jsonl");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.ScenesLoaded(), (std::vector<std::string>{"LoadingScreen", "Lobby"}));
    EXPECT_EQ(SavedCoins(data.path()), 300);
}

// Two games on one folder would each pay their rewards into one balance: the second is refused.
TEST(AppDataFolder, ASecondGameOnAFolderInUseIsRefused) {
    TempFolder data("tumblerun-locked");
    bool heldElsewhere = false;
    auto lock = DataFolderLock::Acquire(data.path(), heldElsewhere);  // as a running game holds it
    ASSERT_TRUE(lock) << lock.ErrorMessage();
    AppRun run = AppRun::Start(FirstRunToTheLobby(data), data.path() / "report.jsonl");
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("is in use by another running game"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(data.path().string()), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(data.path() / "prefs.sqlite"));  // nothing of the folder was touched
}

}  // namespace
