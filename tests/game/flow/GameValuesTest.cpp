/*
 * Checks how GameValuesManager and CurrencyBank turn a finished course into coins, and how skins
 * and balance pass through the saved prefs. Qualified and then GameEnded set the reward during a
 * course, a watched advert can double it, and loading the lobby pays it into the bank. Saved
 * values are read when the app starts, so tests about reading write the key first and then call
 * Restart. The bank can hold fractions while its key holds a 32-bit whole number, which is where
 * the rounding and range cases come from.
 */
#include <sqlite3.h>

#include <limits>
#include <string>

#include "FlowFixture.h"
#include "engine/services/LocalAdvertisingSdk.h"
#include "engine/services/Services.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyBank.h"
#include "game/economy/UIReward.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"

namespace {

class GameValues : public FlowFixture {
protected:
    void ReachLobby() {
        PlayerPrefs::SetString("game", "played");
        ASSERT_TRUE(RunUntilScene("Lobby"));
        host->Frame(1.0f / 60);
    }
    // A course entered from the lobby, as offline play does.
    void EnterCourse() {
        // LoadNextRound only requests the load and the frame carries it out. A LevelID of -1 means
        // the active scene is not a course.
        GameSceneManager::Instance->LoadNextRound();
        host->Frame(1.0f / 60);
        ASSERT_NE(GameSceneManager::Instance->LevelID(), -1);
    }
    // Call it only after GameEnded with a place that pays; before that there is no placementUI to
    // search.
    Text& PlacementText(const char* name) {
        return *GameValuesManager::Instance->placementUI->transform().Find(name)->gameObject().GetComponent<Text>();
    }
};

TEST_F(GameValues, PlacementRewardDoubledIsPaidOnceInTheLobby) {
    ReachLobby();
    GameValuesManager& values = *GameValuesManager::Instance;
    values.SetGameMode(GameValuesManager::OfflineGameMode);
    EnterCourse();
    // Qualified gives the place and GameEnded turns it into the reward and the panel, so the order
    // matters. Second place is worth 200.
    values.Qualified(2);
    values.GameEnded();
    EXPECT_EQ(values.reward, 200);
    EXPECT_EQ(PlacementText("RewardText").text, "200");
    EXPECT_EQ(PlacementText("PlacementText").text, "2 place!");
    for (int block = 1; block <= 3; ++block) {
        Transform* you = values.placementUI->transform().Find("Podium" + std::to_string(block) + "/You");
        ASSERT_TRUE(you) << block;
        EXPECT_EQ(you->gameObject().activeSelf(), block == 2) << "the player's own block is marked: " << block;
    }
    ASSERT_TRUE(values.CanDoubleReward());  // the simulated advert service has a video ready

    // Accepting the offer plays the video; once watched the reward doubles.
    Transform* doublingButton = values.placementUI->transform().Find("DoublingMenu/DoublingButton");
    ASSERT_NE(doublingButton, nullptr);
    GameObject* doubling = &doublingButton->gameObject();
    host->Frame(1.0f / 60);  // the panel's Start wires the button
    doubling->GetComponent<Button>()->Click();
    EXPECT_FALSE(doubling->activeInHierarchy());  // the offer is gone at once
    // Six seconds are enough for the simulated video to end; the reward goes from 200 to 400 only
    // then.
    host->Run(6);
    EXPECT_EQ(values.reward, 400);
    EXPECT_EQ(PlacementText("RewardText").text, "400");

    // The lobby takes over the reward and sets it and the round back to 0, so the ten further
    // frames below find nothing left to pay.
    SceneManager::LoadScene("Lobby");
    host->Frames(3);
    EXPECT_EQ(CurrencyBank::Instance->coins, 400);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 400);
    EXPECT_EQ(values.reward, 0);
    EXPECT_EQ(values.round, 0);
    host->Frames(10);
    EXPECT_EQ(CurrencyBank::Instance->coins, 400);
}

TEST_F(GameValues, NoVideoMeansNoOfferAndAPlaceOutsideTheTableDoesNothing) {
    beforeBoot = [](Host& h) {
        // A fill rate of 0 means the advert service never has a video to offer.
        h.System<Services>().SetAdvertising(
            std::make_unique<LocalAdvertisingSdk>(h.log(), LocalAdvertisingSdk::Settings{.fillRate = 0}));
    };
    Restart();
    ReachLobby();
    GameValuesManager& values = *GameValuesManager::Instance;
    EnterCourse();
    // Fourth place has no reward, so no panel is made. Ending again in first place pays 300, which
    // shows that the call without effect left nothing behind to block it.
    values.Qualified(4);
    values.GameEnded();
    EXPECT_FALSE(values.placementUI);
    EXPECT_EQ(values.reward, 0);
    values.Qualified(1);
    values.GameEnded();
    EXPECT_EQ(values.reward, 300);
    EXPECT_FALSE(values.CanDoubleReward());
    EXPECT_TRUE(values.placementUI->transform().Find("ContinueButton")->gameObject().activeSelf());
    EXPECT_FALSE(values.placementUI->transform().Find("DoublingMenu")->gameObject().activeSelf());
}

TEST_F(GameValues, GameModesSetTheOfflineFlag) {
    GameValuesManager& values = *GameValuesManager::Instance;
    // Only the online and tournament names clear the flag; an unknown name counts as offline.
    const std::pair<const char*, bool> cases[] = {{"onlineGameMode", false},
                                                  {"tournamentGameMode", false},
                                                  {"offlineGameMode", true},
                                                  {"anything", true}};
    for (auto [mode, offline] : cases) {
        values.SetGameMode(mode);
        EXPECT_EQ(values.CheckIfIsOffline(), offline) << mode;
    }
}

TEST_F(GameValues, UnlockedSkinsReadTrimmedAndIgnoreWhatDoesNotFit) {
    // Five lobby figures make five skins.
    beforeBoot = [](Host& h) {
        std::vector<std::string> figures;
        for (int i = 0; i < 5; ++i) {
            std::string name = "Figure" + std::to_string(i);
            // The name is captured by value because the factory is kept after this pass of the
            // loop has ended.
            h.templates().Register(name, [name](Host& b) -> GameObject& { return b.CreateGameObject(name); });
            figures.push_back(name);
        }
        h.templates().RegisterFolder("CharacterModelsForItemManager", figures);
    };
    struct Case {
        const char* saved;
        std::vector<bool> unlocked;
    };
    // Spaces at the ends are dropped, then each character stands for one skin from index 0: '+'
    // open, '-' locked. In "-+x+--++" skins 1 and 3 are open and the last three characters have no
    // skin. An empty or short string leaves the rest at their defaults, where only skin 0 is open.
    const Case cases[] = {
        {"", {true, false, false, false, false}},
        {" +-+ ", {true, false, true, false, false}},
        {"-+x+--++", {false, true, false, true, false}},  // 'x' leaves skin 2 alone; the tail is ignored
        {"++", {true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        PlayerPrefs::SetString("skinsUnlocked", c.saved);
        Restart();
        EXPECT_EQ(GameValuesManager::Instance->SkinsUnlocked(), c.unlocked) << c.saved;
    }
    // Starts from the last case, "++". The save is written with one character for each of the five
    // skins, so the short string becomes "++--+".
    GameValuesManager::Instance->UnlockSkin(4);
    EXPECT_EQ(PlayerPrefs::GetString("skinsUnlocked"), "++--+");
}

TEST_F(GameValues, CoinBankSpendsOnlyWhatItHasAndSavesABalanceBeyondTheKeysRange) {
    ReachLobby();
    CurrencyBank& bank = *CurrencyBank::Instance;
    bank.AddCoins(250);
    // One coin more than the balance is refused and takes nothing; exactly the balance is allowed.
    EXPECT_FALSE(bank.RemoveCoins(251));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 250);
    EXPECT_TRUE(bank.RemoveCoins(250));
    EXPECT_EQ(bank.coins, 0);
    bank.AddCoins(12.5);
    host->Frame(1.0f / 60);
    EXPECT_EQ(GameObject::Find("CoinsText")->GetComponent<Text>()->text, "12.5");
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 12);  // the key holds whole coins
    // 12.5 + 3e9 is above 2147483647, the largest value the key can hold, so bank and key both
    // stop there.
    bank.AddCoins(3e9);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(bank.coins, std::numeric_limits<int32_t>::max());  // what is shown is what was saved
    EXPECT_TRUE(host->log().Contains("the most the save can keep"));
    // 2147483647 - 3e9 would be -852516353. The whole change is refused; the balance is not cut to
    // 0.
    bank.AddCoins(-3e9);  // never below 0
    EXPECT_EQ(bank.coins, std::numeric_limits<int32_t>::max());
    Restart();
    EXPECT_EQ(CurrencyBank::Instance ? CurrencyBank::Instance->coins : -1, -1);  // not started yet
    host->Frame(1.0f / 60);
    EXPECT_EQ(CurrencyBank::Instance->coins, std::numeric_limits<int32_t>::max());
}

// A saved balance the bank cannot take is kept aside with a warning, never silently lost.
TEST_F(GameValues, BadSavedBalanceIsKeptAsideAndReadAsZero) {
    // The first value is too large for a 32-bit number, the second is negative.
    const char* cases[] = {"5000000000", "-50"};
    for (const char* value : cases) {
        SCOPED_TRACE(value);
        PlayerPrefs::DeleteAll();
        // Creates the row, since the UPDATE below changes only a row that exists. The bad value
        // goes in through SQLite because SetInt could not carry 5000000000.
        PlayerPrefs::SetInt("coins", 1);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((_folder / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        const std::string sql = std::string("UPDATE prefs SET value = ") + value + " WHERE key = 'coins'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        Restart();
        ReachLobby();
        EXPECT_EQ(CurrencyBank::Instance->coins, 0);
        EXPECT_TRUE(host->log().Contains("kept it aside as 'coins.unreadable-")) << value;
        // The new balance counts from 0 and the key can be written again, while the value kept
        // aside stays as it was.
        CurrencyBank::Instance->AddCoins(300);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 300);
        std::string kept;
        ASSERT_EQ(sqlite3_open((_folder / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        // group_concat joins several rows with commas, so the comparison below also proves that
        // exactly one value was kept. With no matching row it gives NULL, kept stays empty and the
        // check fails.
        sqlite3_exec(
            db, "SELECT group_concat(value) FROM prefs WHERE key LIKE 'coins.unreadable-%'",
            [](void* out, int, char** columns, char**) {
                if (columns[0]) *static_cast<std::string*>(out) = columns[0];
                return 0;
            },
            &kept, nullptr);
        sqlite3_close(db);
        EXPECT_EQ(kept, value);
    }
}

}  // namespace
