/*
 * Writes events to an AnalyticsEventFile in a fresh folder and reads the JSON lines back from
 * disk. An event passes from Write into a buffer and reaches the file on Open, on a Tick once a
 * second has gone by, or when the object is destroyed. Tests that read the result of the last case
 * therefore close the object's block first. Damage from an earlier run and a folder that cannot be
 * made are tried as well.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "EventLines.h"
#include "engine/services/AnalyticsEventFile.h"
#include "engine/services/ParameterMap.h"

namespace {

TEST(AnalyticsEventFile, WritesOneObjectALineWithParametersOfTheirTrueTypesInOrder) {
    TestFolder folder;
    {
        AnalyticsEventFile file("mobile");
        ASSERT_TRUE(file.Open(folder.path()));
        // The braces on int64_t pick the integer type, so that the file holds 3 and not 3.0 or
        // "3".
        file.Write(1.5, "skin_buy", ToJson(AnalyticsParameters{{"skin_id", int64_t{3}}}));
        // A monostate is written as null: the key is present without a value, unlike the empty
        // text below, which leaves out "parameters" altogether.
        file.Write(2, "purchase_buy", ToJson(AnalyticsParameters{{"purchase_buy", std::monostate{}}}));
        file.Write(2.5, "login", "");
        file.Write(3, "purchase_buy",
                   ToJson(
                       TextParameters{{"af_content_id", "coins_500"}, {"af_currency", "EUR"}, {"af_quantity", "1"}}));
    }  // the destructor flushes
    auto lines = ReadEventLines(folder.path() / "analytics" / "mobile.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"time": 1.5, "event": "skin_buy", "parameters": {"skin_id": 3}})"));
    EXPECT_TRUE(lines[0]["parameters"]["skin_id"].is_number_integer());
    EXPECT_TRUE(lines[1]["parameters"]["purchase_buy"].is_null());
    EXPECT_FALSE(lines[2].contains("parameters"));
    // A parsed object sorts its keys: the raw line shows the order.
    std::ifstream in(folder.path() / "analytics" / "mobile.jsonl");
    std::string raw;
    // After four reads raw holds the fourth line, the one with the three text parameters.
    for (int i = 0; i < 4; ++i) std::getline(in, raw);
    EXPECT_LT(raw.find("af_content_id"), raw.find("af_currency"));
    EXPECT_LT(raw.find("af_currency"), raw.find("af_quantity"));
}

TEST(AnalyticsEventFile, BuffersUntilASecondHasPassedAndKeepsLinesWrittenBeforeTheFileOpened) {
    TestFolder folder;
    AnalyticsEventFile file("attribution");
    file.Write(0.1, "early", "");  // no file yet: kept
    ASSERT_TRUE(file.Open(folder.path()));
    const auto path = folder.path() / "analytics" / "attribution.jsonl";
    // Opening the file writes out the event that was kept, without waiting for a tick.
    EXPECT_EQ(ReadEventLines(path).size(), 1u);
    file.Write(0.2, "level_start", "");
    ASSERT_TRUE(file.Tick(0.5));
    EXPECT_EQ(ReadEventLines(path).size(), 1u);  // buffered
    // The flush at 1.0 starts a new wait: at 1.9 only 0.9 s have passed and the third event is
    // still held, and at 2.0 it is written.
    ASSERT_TRUE(file.Tick(1.0));
    EXPECT_EQ(ReadEventLines(path).size(), 2u);
    file.Write(1.2, "level_end", "");
    ASSERT_TRUE(file.Tick(1.9));
    EXPECT_EQ(ReadEventLines(path).size(), 2u);
    ASSERT_TRUE(file.Tick(2.0));
    EXPECT_EQ(ReadEventLines(path).size(), 3u);
}

TEST(AnalyticsEventFile, ATornLastLineIsCutBackOnOpenAndNewLinesFollowTheWholeOnes) {
    TestFolder folder;
    std::filesystem::create_directories(folder.path() / "analytics");
    const auto path = folder.path() / "analytics" / "cloud.jsonl";
    std::ofstream(path) << R"({"time":1,"event":"login"})"
                        << "\n"
                        << R"({"time":2,"ev)";
    {
        AnalyticsEventFile file("cloud");
        ASSERT_TRUE(file.Open(folder.path()));
        file.Write(3, "level_up", "");
    }
    auto lines = ReadEventLines(path);
    // Had the torn text stayed, the new event would have been joined to it as one line that does
    // not parse.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "login");
    EXPECT_EQ(lines[1]["event"], "level_up");
}

TEST(AnalyticsEventFile, AFolderThatCannotBeMadeIsAClearError) {
    TestFolder folder;
    // A plain file already has the name the folder needs, so the folder cannot be created.
    std::ofstream(folder.path() / "analytics") << "a file where the folder should be";
    AnalyticsEventFile file("mobile");
    auto opened = file.Open(folder.path());
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.ErrorMessage().find("analytics"), std::string::npos) << opened.ErrorMessage();
}

}  // namespace
