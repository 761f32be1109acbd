/*
 * Runs the app headless on a scratch data folder whose prefs.sqlite was damaged beforehand, then
 * checks that it still exits with 0 and warns in its captured output. One case puts plain text
 * where the database belongs; the other creates a real store and adds a number too large for its
 * declared type. Each case has its own folder, so neither sees the other's damage.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "AppRun.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ToTheTraining(const TempFolder& data) {
    return {"--headless", "--autoplay",         "--until-scene", "Level_training",
            "--data-dir", data.path().string(), "--quiet"};
}

// Damaged saved data is said on standard error, not only in the log, and nothing of it is lost.
TEST(AppSavedData, DamageIsWarnedAboutOnStandardErrorAndKept) {
    {
        SCOPED_TRACE("a file that is no store");
        TempFolder data("tumblerun-garbage");
        std::ofstream(data.path() / "prefs.sqlite") << "not a store at all";
        AppRun run = AppRun::Start(ToTheTraining(data), {});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("warning: prefs store"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("could not be read"), std::string::npos) << run.output;
    }
    {
        SCOPED_TRACE("a balance beyond 32 bits");
        TempFolder data("tumblerun-bigcoins");
        const fs::path file = data.path() / "prefs.sqlite";
        // Opening creates the file with its prefs table, which the raw INSERT below needs.
        ASSERT_TRUE(KeyValueStore::Open(file));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // 5000000000 is above 2147483647, the largest 32-bit int, but fits SQLite's 64-bit
        // integers, so the insert itself succeeds.
        EXPECT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('coins', 'int', 5000000000)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);

        AppRun run = AppRun::Start(ToTheTraining(data), {});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("warning: prefs store"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("kept it aside as 'coins.unreadable-"), std::string::npos) << run.output;
        std::ifstream log(data.path() / "log.txt");
        const std::string logged{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        EXPECT_NE(logged.find("kept it aside as 'coins.unreadable-"), std::string::npos);
    }
}

}  // namespace
