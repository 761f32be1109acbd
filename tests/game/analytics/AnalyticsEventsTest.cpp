/*
 * Checks how one call on the fan-out ends up as lines in the files of three back-ends, called
 * "mobile", "attribution" and "cloud" here. A test makes the report, then reads a file back
 * through `Lines` or `Events`, which flush the buffered lines first. Tests that look at the cloud
 * file mostly run `UntilSignedIn` beforehand, so an `app_open` line stands ahead of whatever they
 * report. Level events also depend on the active scene, which is why `Enter` comes before them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "AnalyticsFixture.h"
#include "game/analytics/TrackAnalyticsEvent.h"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

class AnalyticsEvents : public AnalyticsFixture {};

TEST_F(AnalyticsEvents, SkinPurchaseIsANumberForTheMobileServiceTextForAttributionAndNothingForTheCloud) {
    UntilSignedIn();
    // Without this check the empty cloud result at the end would prove nothing, since a back-end
    // that is not operational sends no `skin_buy` either.
    ASSERT_TRUE(fireBase->FireBaseOperational());
    fanOut->LogBuySkin(3);
    auto mobile = Lines("mobile");
    ASSERT_EQ(mobile.size(), 1u);
    EXPECT_EQ(mobile[0]["event"], "skin_buy");
    EXPECT_EQ(mobile[0]["parameters"], json::parse(R"({"skin_id": 3})"));
    // The JSON library compares numbers by value, so 3.0 would equal 3 above. Only the type check
    // shows that the id was written as an integer.
    EXPECT_TRUE(mobile[0]["parameters"]["skin_id"].is_number_integer());
    auto attribution = Lines("attribution");
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["event"], "skin_buy");
    EXPECT_EQ(attribution[0]["parameters"], json::parse(R"({"skin_id": "3"})"));
    EXPECT_EQ(Events("cloud"), Strings{"app_open"});
}

TEST_F(AnalyticsEvents, LevelEventsOfTheFirstCourseCarryIdZeroAndTheCloudDropsTheId) {
    UntilSignedIn();
    Enter("zarnu_MAP");
    fanOut->LogLevelStartEvent();
    fanOut->LogLevelEndEvent();
    // The id expected for this scene is 2, although its name holds a 4: ids are not read from the
    // scene's name.
    Enter("Level_4_candy_new");
    fanOut->LogLevelLoadEvent();
    auto mobile = Lines("mobile");
    ASSERT_EQ(mobile.size(), 3u);
    EXPECT_EQ(mobile[0]["event"], "level_start");
    EXPECT_EQ(mobile[0]["parameters"], json::parse(R"({"level_id": 0})"));
    EXPECT_TRUE(mobile[0]["parameters"]["level_id"].is_number_integer());
    EXPECT_EQ(mobile[1]["event"], "level_end");
    EXPECT_EQ(mobile[1]["parameters"]["level_id"], 0);
    EXPECT_EQ(mobile[2]["event"], "level_load");
    EXPECT_EQ(mobile[2]["parameters"]["level_id"], 2);
    auto attribution = Lines("attribution");
    ASSERT_EQ(attribution.size(), 3u);
    EXPECT_EQ(attribution[0]["parameters"]["level_id"], "0");
    EXPECT_EQ(attribution[2]["parameters"]["level_id"], "2");
    auto cloud = Lines("cloud");
    // One `app_open` line and three level events make four, so the level events start at index 1.
    ASSERT_EQ(cloud.size(), 4u);
    EXPECT_EQ(cloud[1]["event"], "level_start");
    EXPECT_FALSE(cloud[1].contains("parameters"));
    EXPECT_EQ(cloud[3]["event"], "level_load");
    EXPECT_TRUE(host->log().Contains("LogLevelStartEvent"));
}

TEST_F(AnalyticsEvents, PurchaseReachesAttributionWithItsFiveParametersInOrder) {
    UntilSignedIn();
    // Only the fields that the report uses are filled in. The price stays the localized text,
    // currency sign and comma included, all the way to `af_revenue`.
    Product product;
    product.id = "coins_pack_2";
    product.type = ProductType::NonConsumable;
    product.metadata.localizedPriceString = "4,99 €";
    product.metadata.isoCurrencyCode = "EUR";
    fanOut->LogBuyPurshase(product);
    auto attribution = Lines("attribution");
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["event"], "purchase_buy");
    EXPECT_EQ(attribution[0]["parameters"], json::parse(R"({"af_content_id": "coins_pack_2", "af_currency": "EUR",
        "af_content_type": "NonConsumable", "af_revenue": "4,99 €", "af_quantity": "1"})"));
    // Parsed JSON objects sort their keys, so the order can only be seen in the raw text. A
    // missing key would give the largest position and could pass as "later", but the comparison
    // above has already shown that all five are there.
    const std::string raw = LastRawLine("attribution");
    const char* order[] = {"af_content_id", "af_currency", "af_content_type", "af_revenue", "af_quantity"};
    for (size_t i = 1; i < 5; ++i) EXPECT_LT(raw.find(order[i - 1]), raw.find(order[i])) << raw;
    // The whole map is logged as JSON before it is sent.
    EXPECT_TRUE(host->log().Contains(R"("af_quantity":"1")"));
    auto mobile = Lines("mobile");
    ASSERT_EQ(mobile.size(), 1u);
    // The mobile service gets none of the product's details, just one parameter named after the
    // event with a null value.
    EXPECT_EQ(mobile[0]["parameters"], json::parse(R"({"purchase_buy": null})"));
    EXPECT_EQ(Events("cloud"), Strings{"app_open"});
}

// In this scene the same three calls that report a course turn into `tutorial_start` and
// `tutorial_end`, and the load call writes nothing. The cloud file gains no line from any of them.
TEST_F(AnalyticsEvents, TheTrainingCourseReportsTutorialEventsAndNoLevelId) {
    UntilSignedIn();
    Enter("Level_training");
    fanOut->LogLevelStartEvent();
    fanOut->LogLevelEndEvent();
    fanOut->LogLevelLoadEvent();
    EXPECT_EQ(Events("mobile"), (Strings{"tutorial_start", "tutorial_end"}));
    EXPECT_EQ(Events("attribution"), (Strings{"tutorial_start", "tutorial_end"}));
    for (const auto& line : Lines("mobile")) EXPECT_FALSE(line.contains("parameters")) << line;
    EXPECT_EQ(Events("cloud"), Strings{"app_open"});
}

TEST_F(AnalyticsEvents, TheLobbyReportsNoLevelEvent) {
    UntilSignedIn();
    Enter("Lobby");
    // All three level calls are made, so an empty file means that the scene held them back and not
    // that one kind of event was left out.
    fanOut->LogLevelLoadEvent();
    fanOut->LogLevelStartEvent();
    fanOut->LogLevelEndEvent();
    EXPECT_TRUE(Lines("mobile").empty());
    EXPECT_TRUE(Lines("attribution").empty());
    EXPECT_EQ(Events("cloud"), Strings{"app_open"});
}

TEST_F(AnalyticsEvents, TheCloudBackEndSendsNothingWhileNotOperational) {
    host->Frame(1.0f / 60);  // the check is asked; its answer is read on the next frame
    Enter("Level_5_hex");
    fanOut->LogLevelStartEvent();  // before the dependency check has answered
    EXPECT_FALSE(fireBase->FireBaseOperational());
    EXPECT_TRUE(Lines("cloud").empty());
    // This replaces the host but keeps the data folder. The mobile file therefore still has the
    // `level_start` of the first half, and the second half adds its own `level_start` and `login`
    // after it.
    Start(LocalCloudPlatform::Failure::Dependencies);
    UntilSignedIn();
    EXPECT_FALSE(fireBase->FireBaseOperational());
    Enter("Level_5_hex");
    fanOut->LogLevelStartEvent();
    fanOut->LogEventLogin();
    EXPECT_EQ(Events("mobile"), (Strings{"level_start", "level_start", "login"}));
    // The app-open report is not held back by the flag.
    EXPECT_EQ(Events("cloud"), Strings{"app_open"});
    // The login reached the mobile file above, yet the call left no trace in the log.
    EXPECT_FALSE(host->log().Contains("LogEventLogin"));
}

TEST_F(AnalyticsEvents, EveryEventsNamesAcrossTheThreeServices) {
    UntilSignedIn();
    fanOut->LogEventLogin();
    fanOut->LogEventPurchase();
    fanOut->LogLevelUpEvent();
    fanOut->LogTutorialStart();
    fanOut->LogTutorialEnd();
    fanOut->LogRateUsClick();
    fanOut->LogClickAddCoins();
    // One list serves both files, because mobile and attribution use the same names in the same
    // order. The cloud keeps only login, purchase and level-up of these seven.
    const Strings all{"login",        "purchase",     "level_up",      "tutorial_start",
                      "tutorial_end", "click_rateus", "click_addcoins"};
    EXPECT_EQ(Events("mobile"), all);
    EXPECT_EQ(Events("attribution"), all);
    EXPECT_EQ(Events("cloud"), (Strings{"app_open", "login", "purchase", "level_up"}));
}

// Derives from a real back-end so that it fits in the fan-out's list. Only the login report
// throws; the other reports are inherited.
struct FailingBackEnd : AppsFlyerManager {
    void LogEventLogin() override { throw std::runtime_error("the service's queue is full"); }
};

TEST_F(AnalyticsEvents, ABackEndThatFailsKeepsNoOtherFromTheEvent) {
    UntilSignedIn();
    auto& failing = host->CreateGameObject("Broken").AddComponent<FailingBackEnd>();
    // The failing back-end goes first. If the fan-out stopped at the exception, neither the mobile
    // nor the cloud file would get the login, whereas at the end of the list the failure would go
    // unnoticed.
    fanOut->analyticsManagers.insert(fanOut->analyticsManagers.begin(), &failing);
    host->Destroy(*appsFlyer);
    host->Frame(1.0f / 60);  // a destroyed back-end is passed over
    fanOut->LogEventLogin();
    EXPECT_EQ(Events("mobile"), Strings{"login"});
    EXPECT_EQ(Events("cloud"), (Strings{"app_open", "login"}));
    EXPECT_TRUE(host->log().Contains("the service's queue is full"));
}

TEST_F(AnalyticsEvents, WithoutTheMobileClientOnlyItsReportsAreDropped) {
    // No frame is run in this test: attribution reports do not wait for the cloud back-end to
    // finish its start.
    Services::Current().SetAppAnalytics(nullptr);
    EXPECT_FALSE(appMetrica->IsAppMetricaAvailable());
    fanOut->LogBuySkin(1);
    EXPECT_EQ(Events("attribution"), Strings{"skin_buy"});
}

TEST_F(AnalyticsEvents, ASecondFanOutDestroysItselfAndTheFirstKeepsItsList) {
    GameObject& copy = host->CreateGameObject("Analytics");
    copy.AddComponent<AnalyticsEventsManager>();
    // The copy is gone only after a frame has run, so counting the fan-outs before this line could
    // still find two.
    host->Frame(1.0f / 60);
    EXPECT_EQ(AnalyticsEventsManager::Instance.Get(), fanOut);
    EXPECT_EQ(host->FindObjectsOfType<AnalyticsEventsManager>().size(), 1u);
    EXPECT_EQ(fanOut->analyticsManagers.size(), 3u);
    fanOut->analyticsManagers.clear();
    fanOut->LogBuySkin(2);  // an empty list reports nothing
    EXPECT_TRUE(Lines("mobile").empty());
}

// The component is given its id by the caller. In the training scene the fan-out would report
// `tutorial_start` without an id, while here `level_start` must arrive with 2, and even -1 must go
// through unchanged.
TEST_F(AnalyticsEvents, TrackAnalyticsEventPassesIdsStraightThrough) {
    host->Frame(1.0f / 60);
    Enter("Level_training");
    auto& track = host->CreateGameObject("Button").AddComponent<TrackAnalyticsEvent>();
    track.LogLevelStartEvent(2);  // no tutorial substitution
    track.LogLevelEndEvent(-1);   // no id filter
    track.LogBuySkin(4);
    auto mobile = Lines("mobile");
    ASSERT_EQ(mobile.size(), 3u);
    EXPECT_EQ(mobile[0]["event"], "level_start");
    EXPECT_EQ(mobile[0]["parameters"]["level_id"], 2);
    EXPECT_EQ(mobile[1]["parameters"]["level_id"], -1);
    EXPECT_EQ(mobile[2]["parameters"]["skin_id"], 4);
    // The fan-out shares this object with the three back-ends, so all four go together. The file
    // on disk keeps its three lines, and the count below shows that nothing was added.
    host->Destroy(fanOut->gameObject());
    host->Frame(1.0f / 60);
    track.LogEventLogin();  // no fan-out: nothing, and no failure
    EXPECT_EQ(Lines("mobile").size(), 3u);
}

}  // namespace
