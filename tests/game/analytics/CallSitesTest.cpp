/*
 * Plays the booted game through its own buttons, item display, purchase manager and scene manager,
 * then checks what those actions report. The boot hook sends the services' output to the test
 * folder, ReachLobby brings the game to a known scene, and a test acts there as a player or the
 * store would. Named then flushes one service's file, parses it and keeps the lines of one event.
 * The sign-in button is the exception: its result is read from its label.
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
    void SetUp() override {
        // The hook has to be in place before the base SetUp runs, or a boot made in there would
        // not see the data folder.
        beforeBoot = [this](Host&) { ASSERT_TRUE(Services::Current().UseDataFolder(_folder)); };
        FlowFixture::SetUp();
    }
    // Events may still be buffered, so the flush comes before the read. The file is read from its
    // start on each call, so counts are totals and not what is new since the last call. A file
    // that does not exist gives an empty list.
    std::vector<json> Lines(const std::string& service) {
        Services::Current().FlushAnalytics();
        std::vector<json> lines;
        std::ifstream in(_folder / "analytics" / (service + ".jsonl"));
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    std::vector<json> Named(const std::string& service, const std::string& event) {
        std::vector<json> found;
        for (json& line : Lines(service))
            if (line.at("event") == event) found.push_back(std::move(line));
        return found;
    }
    void ReachLobby() {
        PlayerPrefs::SetString("game", "played");
        // A failed assertion here ends this helper only; the calling test goes on.
        ASSERT_TRUE(RunUntilScene("Lobby"));
        host->Frames(2);
    }
};

TEST_F(CallSites, BuyingSkinThreeInTheLobbyReportsItsIndex) {
    PlayerPrefs::SetInt("coins", 100000);
    Restart();
    ReachLobby();
    ItemManager& display = *Component::FindObjectOfType<ItemManager>();
    // Three steps must land on index 3, so the id expected in the reports is that of the skin on
    // display.
    for (int i = 0; i < 3; ++i) display.Next();
    ASSERT_EQ(display.currentSkinIndex, 3);
    Component::FindObjectOfType<SkinBuyPanel>()->Buy();
    auto mobile = Named("mobile", "skin_buy");
    ASSERT_EQ(mobile.size(), 1u);
    // JSON equality is strict about types: the mobile service gets the number 3, the attribution
    // service the text "3".
    EXPECT_EQ(mobile[0]["parameters"], json::parse(R"({"skin_id": 3})"));
    auto attribution = Named("attribution", "skin_buy");
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["parameters"], json::parse(R"({"skin_id": "3"})"));
}

TEST_F(CallSites, EveryCompletedPurchaseIsReportedWithTheStoresProduct) {
    ReachLobby();
    host->Run(1);  // the store is ready
    ASSERT_TRUE(Services::Current().purchases().IsInitialized());
    // A copy, so giving it transaction ids leaves the store's own product as it was.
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
    // No frame runs between the click and the reads, so the report has to be made within the
    // click.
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
    // Signing in takes some frames to answer, signing out below takes none. The signed-out label
    // has a small "in", which tells it from the label at the start.
    for (int i = 0; i < 10 && label->text == "Sign In"; ++i) host->Frame(1.0f / 60);
    EXPECT_EQ(label->text, "Hello, $");
    GameObject::Find("AuthButton")->GetComponent<Button>()->Click();
    EXPECT_EQ(label->text, "Sign in");
}

TEST_F(CallSites, PlayingFromTheLobbyReportsNoLevelLoadAndTheCourseReportsItsStart) {
    ReachLobby();
    GameObject* play = GameObject::Find("PlayOfflineButton");
    ASSERT_TRUE(play);
    play->GetComponent<Button>()->Click();
    // Waits at most 1200 frames, 20 seconds of game time, and stops at the first report.
    for (int i = 0; i < 60 * 20 && Named("mobile", "level_start").empty(); ++i) host->Frame(1.0f / 60);
    EXPECT_TRUE(Named("mobile", "level_load").empty());
    auto start = Named("mobile", "level_start");
    ASSERT_EQ(start.size(), 1u);
    // The order matters: a course's position is its level_id, so zarnu_MAP is 0, Level_5_hex 1 and
    // Level_4_candy_new 2. Whichever of them came up is accepted.
    const std::vector<std::string> courses{"zarnu_MAP", "Level_5_hex", "Level_4_candy_new"};
    const auto at = std::find(courses.begin(), courses.end(), Active());
    ASSERT_NE(at, courses.end()) << Active();
    EXPECT_EQ(start[0]["parameters"]["level_id"], at - courses.begin());

    // Two calls in one frame: one load, two reports, both with the id of the course being left.
    GameSceneManager::Instance->LoadNextRound();
    GameSceneManager::Instance->LoadNextRound();
    // Still no frame since the calls, so the position found above is that of the course being
    // left.
    auto loads = Named("mobile", "level_load");
    ASSERT_EQ(loads.size(), 2u);
    for (const json& load : loads) EXPECT_EQ(load["parameters"]["level_id"], at - courses.begin());
}

}  // namespace
