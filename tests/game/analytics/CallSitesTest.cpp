/*
 * Runs the shipped game and checks that its own buttons and managers make the reports, by reading
 * the analytics files that they leave in the data folder. `CallSites` points the services at that
 * folder before the game boots, and each test starts from `ReachLobby`. `PlacedPieces` adds
 * presses on buttons found by their path, and also covers links, adverts and the message shown
 * without a connection. The files keep their lines across `Restart`, so counts run over all the
 * runs of one test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/characters/ItemManager.h"
#include "game/economy/CodelessPurchaseManager.h"
#include "game/economy/CurrencyBank.h"
#include "game/economy/SkinBuyPanel.h"
#include "game/flow/GameSceneManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using nlohmann::json;

// The shipped game with its analytics files in the data folder: the game's own call sites report.
class CallSites : public FlowFixture {
protected:
    // The hook must be set before the base `SetUp` runs, so that it is in place when the game
    // boots and reports made during the start land in the folder too.
    void SetUp() override {
        beforeBoot = [this](Host&) { ASSERT_TRUE(Services::Current().UseDataFolder(_folder)); };
        FlowFixture::SetUp();
    }
    // Flushes first, because lines still in the buffer would be missing from the file. A file that
    // does not exist yet gives an empty list, so a test can poll for an event before anything has
    // been written.
    std::vector<json> Lines(const std::string& service) {
        Services::Current().FlushAnalytics();
        std::vector<json> lines;
        std::ifstream in(_folder / "analytics" / (service + ".jsonl"));
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    // Keeps the order of the file. A line without an `event` key makes `at` throw, which fails the
    // test instead of passing the line over.
    std::vector<json> Named(const std::string& service, const std::string& event) {
        std::vector<json> found;
        for (json& line : Lines(service))
            if (line.at("event") == event) found.push_back(std::move(line));
        return found;
    }
    // The two frames after the scene change give the lobby's objects time to start before a test
    // looks them up or presses them.
    void ReachLobby() {
        PlayerPrefs::SetString("game", "played");
        ASSERT_TRUE(RunUntilScene("Lobby"));
        host->Frames(2);
    }
};

TEST_F(CallSites, BuyingSkinThreeInTheLobbyReportsItsIndex) {
    PlayerPrefs::SetInt("coins", 100000);
    // The coins are saved first and the game started again, so it boots with enough to pay for the
    // skin.
    Restart();
    ReachLobby();
    ItemManager& display = *Component::FindObjectOfType<ItemManager>();
    for (int i = 0; i < 3; ++i) display.Next();
    ASSERT_EQ(display.currentSkinIndex, 3);
    Component::FindObjectOfType<SkinBuyPanel>()->Buy();
    // The file also holds reports such as the lobby's login, so the test picks lines by event name
    // and not by position.
    auto mobile = Named("mobile", "skin_buy");
    ASSERT_EQ(mobile.size(), 1u);
    EXPECT_EQ(mobile[0]["parameters"], json::parse(R"({"skin_id": 3})"));
    auto attribution = Named("attribution", "skin_buy");
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["parameters"], json::parse(R"({"skin_id": "3"})"));
}

TEST_F(CallSites, EveryCompletedPurchaseIsReportedWithTheStoresProduct) {
    ReachLobby();
    host->Run(1);  // the store is ready
    ASSERT_TRUE(Services::Current().purchases().IsInitialized());
    // Works on a copy of the store's own product, so the price and currency expected below come
    // from the store and need no fixed values here. The second purchase differs only in its
    // product id and transaction id.
    Product pack = *Services::Current().purchases().WithID("coins_500");
    pack.transactionID = "t-1";
    Purchases::CodelessPurchaseManager::Instance->OnPurchaseComplete(pack);
    Product other = pack;
    other.id = "no_such_pack";
    other.transactionID = "t-2";
    Purchases::CodelessPurchaseManager::Instance->OnPurchaseComplete(other);  // grants nothing, still reported
    auto attribution = Named("attribution", "purchase_buy");
    ASSERT_EQ(attribution.size(), 2u);
    EXPECT_EQ(attribution[0]["parameters"]["af_content_id"], "coins_500");
    EXPECT_EQ(attribution[0]["parameters"]["af_revenue"], pack.metadata.localizedPriceString);
    EXPECT_EQ(attribution[0]["parameters"]["af_currency"], pack.metadata.isoCurrencyCode);
    EXPECT_EQ(attribution[0]["parameters"]["af_quantity"], "1");
    EXPECT_EQ(attribution[1]["parameters"]["af_content_id"], "no_such_pack");
    EXPECT_EQ(Named("mobile", "purchase_buy").size(), 2u);
}

TEST_F(CallSites, TheRateButtonReportsTheClick) {
    ReachLobby();
    GameObject::Find("RateButton")->GetComponent<Button>()->Click();
    EXPECT_EQ(Named("mobile", "click_rateus").size(), 1u);
    EXPECT_EQ(Named("attribution", "click_rateus").size(), 1u);
}

TEST_F(CallSites, TheLobbysSignInButtonSignsInThenOut) {
    ReachLobby();
    Text* label = GameObject::Find("AuthButton")->GetComponentInChildren<Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "Sign In");
    GameObject::Find("AuthButton")->GetComponent<Button>()->Click();
    // Signing in takes some frames, so the loop waits for the label to change, ten frames at most.
    // Signing out below shows at once, without a frame.
    for (int i = 0; i < 10 && label->text == "Sign In"; ++i) host->Frame(1.0f / 60);
    EXPECT_EQ(label->text, "Hello, $");
    GameObject::Find("AuthButton")->GetComponent<Button>()->Click();
    // The label after signing out has a small "i", unlike the "Sign In" it began with, so the two
    // states can be told apart.
    EXPECT_EQ(label->text, "Sign in");
}

TEST_F(CallSites, PlayingFromTheLobbyReportsNoLevelLoadAndTheCourseReportsItsStart) {
    ReachLobby();
    GameObject* play = GameObject::Find("PlayOfflineButton");
    ASSERT_TRUE(play);
    play->GetComponent<Button>()->Click();
    // Waits up to 20 seconds of game time (60 * 20 frames) and stops at the first `level_start`.
    // The file is read again on each pass.
    for (int i = 0; i < 60 * 20 && Named("mobile", "level_start").empty(); ++i) host->Frame(1.0f / 60);
    EXPECT_TRUE(Named("mobile", "level_load").empty());
    auto start = Named("mobile", "level_start");
    ASSERT_EQ(start.size(), 1u);
    // The order matters: a course's position is the id expected in its reports. The test does not
    // know beforehand which course will be played, so it takes the active scene's position, for
    // example 1 for `Level_5_hex`.
    const std::vector<std::string> courses{"zarnu_MAP", "Level_5_hex", "Level_4_candy_new"};
    const auto at = std::find(courses.begin(), courses.end(), Active());
    ASSERT_NE(at, courses.end()) << Active();
    EXPECT_EQ(start[0]["parameters"]["level_id"], at - courses.begin());

    // Two calls in one frame: one load, two reports, both with the id of the course being left.
    GameSceneManager::Instance->LoadNextRound();
    GameSceneManager::Instance->LoadNextRound();
    auto loads = Named("mobile", "level_load");
    ASSERT_EQ(loads.size(), 2u);
    for (const json& load : loads) EXPECT_EQ(load["parameters"]["level_id"], at - courses.begin());
}

}  // namespace

namespace {

// The buttons and scene events placed in the shipped scenes for reports, links, adverts and the
// training course: each is where the player meets it and does its job there.
class PlacedPieces : public CallSites {
protected:
    // An object by its path from a root object ("ShopScreen/Panel/AdButton") or by its name alone.
    GameObject* At(const std::string& path) {
        // Without a slash this is `npos`, and `substr(0, npos)` then gives the whole name, so a
        // plain name and a path share the code below.
        const size_t slash = path.find('/');
        GameObject* root = nullptr;
        // Goes through the host's objects itself and does not ask whether they are active, so a
        // hidden screen such as `ShopScreen` is found as well. If several roots share the name,
        // the last one wins.
        for (auto& object : host->objects())
            if (object && !object->transform().parent() && object->name == path.substr(0, slash)) root = object.get();
        // For names that belong to no root object, such as a button deeper in the tree. Only the
        // first part of the path is looked up this way; the rest is followed from there.
        if (!root) root = GameObject::Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        Transform* found = root->transform().Find(path.substr(slash + 1));
        return found ? &found->gameObject() : nullptr;
    }
    // Presses a button only if a player could: it must exist, be visible with all its parents and
    // take presses. A failed ASSERT leaves only this method, so the calling test records the
    // failure and carries on. The frame at the end lets the press take effect before the caller
    // looks.
    void ClickAt(const char* path) {
        GameObject* o = At(path);
        ASSERT_TRUE(o) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
        Button* button = o->GetComponent<Button>();
        ASSERT_TRUE(button) << path;
        ASSERT_TRUE(button->IsInteractable()) << path;
        button->Click();
        host->Frame(1.0f / 60);
    }
};

}  // namespace

TEST_F(PlacedPieces, EachReportButtonSendsItsEventFromItsScreen) {
    ReachLobby();
    host->Run(1);  // the store is ready, so the coin packs' buttons take presses
    struct Case {
        const char* opens;  // the screen the button is on, or null for the lobby itself
        const char* button;
        const char* event;  // as the mobile analytics service names it
    };
    const Case cases[] = {
        {nullptr, "Canvas/AddCoinsButton", "click_addcoins"},  // and it opens the shop
        {"ShopScreen", "ShopScreen/Panel/CoinPack500/BuyButton", "purchase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.opens) At(c.opens)->SetActive(true);
        // Counted once the screen is open and just before the press, so lines written earlier do
        // not matter and the press must add exactly one.
        const size_t before = Named("mobile", c.event).size();
        ClickAt(c.button);
        EXPECT_EQ(Named("mobile", c.event).size(), before + 1);
        if (c.opens) At(c.opens)->SetActive(false);
    }
}

TEST_F(PlacedPieces, LoginIsReportedOnTheFirstLobbyOfARunOnly) {
    ReachLobby();
    EXPECT_EQ(Named("mobile", "login").size(), 1u);
    // Returns to the lobby in two ways, straight from the lobby and by way of the training course.
    // Neither may add a second login.
    GameSceneManager::Instance->LoadLobby();
    ASSERT_TRUE(RunUntilScene("Lobby"));
    host->Frames(2);
    SceneManager::LoadScene("Level_training");
    ASSERT_TRUE(RunUntilScene("Level_training"));
    SceneManager::LoadScene("Lobby");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    host->Frames(2);
    EXPECT_EQ(Named("mobile", "login").size(), 1u);
    Restart();
    ReachLobby();
    // The file still holds the login of the first run, so one more makes two.
    EXPECT_EQ(Named("mobile", "login").size(), 2u) << "a new run logs in again";
}

TEST_F(PlacedPieces, ThePlacementScreensContinueReportsALevelUp) {
    ReachLobby();
    // The lobby is only the place to put the screen: it is built from its template here, with no
    // round played, and gets a frame to start before the press.
    GameObject* screen = host->Instantiate(Template{"PlacementScreen"}, Vec3{}, Quaternion::Identity());
    ASSERT_TRUE(screen);
    host->Frame(1.0f / 60);
    ClickAt("ContinueButton");
    EXPECT_EQ(Named("mobile", "level_up").size(), 1u);
}

TEST_F(PlacedPieces, SettingsLinksOpenThePolicyAndTheTerms) {
    ReachLobby();
    // The settings must be opened first, because `ClickAt` refuses buttons inside a hidden panel.
    ClickAt("SettingsButton");
    ClickAt("SettingsPanel/Panel/PrivacyButton");
    ClickAt("SettingsPanel/Panel/TermsButton");
    const std::vector<std::string>& opened = Services::Current().links().opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("privacy"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("terms"), std::string::npos) << opened[1];
}

TEST_F(PlacedPieces, TheShopsAdvertButtonAsksForAnAdvertAndTheTrainingButtonOpensTheTraining) {
    ReachLobby();
    host->Run(5);  // an interstitial has loaded
    ClickAt("ShopButton");
    // Cleared so that the text looked for below can only come from this press and not from the
    // seconds before it.
    host->log().Clear();
    ClickAt("ShopScreen/Panel/AdButton");
    EXPECT_TRUE(host->log().Contains("Try show ads"));
    EXPECT_TRUE(Services::Current().advertising().IsShowing());
    // Gives the advert up to 40 seconds of game time to end before the shop is closed and the
    // training opened.
    for (int i = 0; i < 60 * 40 && Services::Current().advertising().IsShowing(); ++i) host->Frame(1.0f / 60);
    ClickAt("CloseShopButton");
    ClickAt("TrainingButton");
    EXPECT_TRUE(RunUntilScene("Level_training"));
}

TEST_F(PlacedPieces, OnlinePlayWithoutAConnectionSaysWhyForAFewSeconds) {
    ReachLobby();
    for (const char* button : {"PlaySoloButton", "PlayTournamentButton"}) {
        SCOPED_TRACE(button);
        GameObject* message = At("Canvas/NoConnectionMessage");
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->activeSelf());
        ClickAt(button);
        EXPECT_TRUE(message->activeSelf()) << "the press is answered";
        EXPECT_EQ(Active(), "Lobby");
        // The message must be gone after 3.5 seconds. The second button then starts from the same
        // hidden state, which the check at the top of the loop confirms.
        host->Run(3.5f);
        EXPECT_FALSE(message->activeSelf()) << "and the answer goes after a few seconds";
    }
}
