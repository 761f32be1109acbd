/*
 * Exercises the local cloud platform: anonymous accounts, a JSON database addressed by slash
 * paths, and an analytics file. Requests return tasks, and the Cloud helper settles the platform
 * before a test looks at the answer. A test plays several runs of the app by building one Cloud
 * after another on the same folder, each in its own block so that the store is closed before the
 * next opens it. What the store file holds is also counted directly through SQLite.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <regex>
#include <set>

#include "EventLines.h"
#include "engine/core/Log.h"
#include "engine/services/DatabaseReference.h"
#include "engine/services/LocalCloudPlatform.h"

namespace {

using Failure = LocalCloudPlatform::Failure;

// One run of the app's cloud on a data folder (an empty folder keeps it in memory).
struct Cloud {
    explicit Cloud(const std::filesystem::path& folder, Failure failure = Failure::None)
        : platform(
              folder.empty() ? std::filesystem::path() : folder / "cloud.sqlite", log, [] { return 0.0; }, failure) {}

    // Settles the platform and hands back the same task, so that a check can be chained onto the
    // call. A task passed as a temporary lives only until the end of that statement; keep it in a
    // variable if it is needed later.
    template <typename T>
    const CloudTask<T>& Answer(const CloudTask<T>& task) {
        platform.Settle();
        EXPECT_TRUE(task.IsCompleted());
        return task;
    }
    // A faulted read fails the test and gives an empty snapshot, so that Result() is not asked of
    // a task without one.
    DataSnapshot Read(std::string_view path) {
        auto task = platform.database().GetValueAsync(path);
        Answer(task);
        EXPECT_FALSE(task.IsFaulted()) << task.ErrorMessage();
        return task.IsFaulted() ? DataSnapshot{} : task.Result();
    }
    // The text must be valid JSON, since its parsed value is taken without a check.
    void Write(std::string_view path, std::string_view json) {
        auto task = platform.database().SetValueAsync(path, CloudValue::Parse(json).Value());
        Answer(task);
        EXPECT_FALSE(task.IsFaulted()) << task.ErrorMessage();
    }

    // Declared before the platform, which is given the log when it is built and is destroyed
    // before it.
    Log log;
    LocalCloudPlatform platform;
};

// Opens the file read-only, so that counting can neither change the store nor create one. Any
// failure to open, prepare or step gives -1, which no real count equals. Finalizing and closing
// accept null, so the clean-up needs no branches.
int64_t CountRows(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    int64_t count = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

TEST(LocalCloud, AnonymousAccountIsAFreshUuidKeptAcrossRunsUntilSignOut) {
    TestFolder folder;
    std::string id;
    {
        Cloud cloud(folder.path());
        EXPECT_EQ(cloud.Answer(cloud.platform.CheckAndFixDependenciesAsync()).Result(), DependencyStatus::Available);
        EXPECT_FALSE(cloud.platform.auth().CurrentUser());
        auto signIn = cloud.platform.auth().SignInAnonymouslyAsync();
        ASSERT_FALSE(cloud.Answer(signIn).IsFaulted()) << signIn.ErrorMessage();
        id = signIn.Result().userId;
        // The pattern is that of a random UUID: the third group starts with the version digit 4
        // and the fourth with 8, 9, a or b.
        EXPECT_TRUE(
            std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
            << id;
        EXPECT_TRUE(signIn.Result().isAnonymous);
        EXPECT_EQ(cloud.platform.auth().CurrentUser()->userId, id);
    }
    {
        Cloud cloud(folder.path());
        cloud.Answer(cloud.platform.CheckAndFixDependenciesAsync());  // by its answer the account is known
        ASSERT_TRUE(cloud.platform.auth().CurrentUser());
        EXPECT_EQ(cloud.platform.auth().CurrentUser()->userId, id);
        // Signing out must also clear the stored account: the third run below finds no user and
        // gets a different id.
        cloud.platform.auth().SignOut();
        EXPECT_FALSE(cloud.platform.auth().CurrentUser());
    }
    Cloud cloud(folder.path());
    cloud.Answer(cloud.platform.CheckAndFixDependenciesAsync());
    EXPECT_FALSE(cloud.platform.auth().CurrentUser());
    auto again = cloud.platform.auth().SignInAnonymouslyAsync();
    EXPECT_NE(cloud.Answer(again).Result().userId, id);
}

TEST(LocalCloud, UuidsComeFromTheSystemsEntropyNotASeed) {
    std::set<std::string> ids;
    // A set drops duplicates, so 64 entries mean that no two ids were equal.
    for (int i = 0; i < 64; ++i) ids.insert(RandomUuid());
    EXPECT_EQ(ids.size(), 64u);
}

TEST(LocalCloud, FailuresToTryByHand) {
    Cloud deps({}, Failure::Dependencies);
    EXPECT_EQ(deps.Answer(deps.platform.CheckAndFixDependenciesAsync()).Result(), DependencyStatus::UnavailableOther);

    // Only the sign-in is made to fail here: the dependency check still succeeds, and the error
    // must leave no current user behind.
    Cloud auth({}, Failure::SignIn);
    EXPECT_EQ(auth.Answer(auth.platform.CheckAndFixDependenciesAsync()).Result(), DependencyStatus::Available);
    auto signIn = auth.platform.auth().SignInAnonymouslyAsync();
    EXPECT_TRUE(auth.Answer(signIn).IsFaulted());
    EXPECT_FALSE(signIn.ErrorMessage().empty());
    EXPECT_FALSE(auth.platform.auth().CurrentUser());

    Cloud silent({}, Failure::NoAnswer);
    auto check = silent.platform.CheckAndFixDependenciesAsync();
    // Settles directly, because Answer would fail the test on a task that never completes.
    silent.platform.Settle();
    EXPECT_FALSE(check.IsCompleted());
}

TEST(LocalCloud, DatabaseKeepsJsonValuesAtSlashPaths) {
    Cloud cloud({});
    // Persistence can be chosen only before the database is first used, which is why the same call
    // at the end of this test returns false.
    ASSERT_TRUE(cloud.platform.database().SetPersistenceEnabled(true));
    cloud.Write("users/u1", R"({"coins": 300, "name": "Ann", "skins": {"3": true}})");
    EXPECT_EQ(cloud.Read("users/u1/coins").value, CloudValue::Of(300));
    // A slash at either end of a path makes no difference.
    EXPECT_EQ(cloud.Read("/users/u1/name/").value.AsString().Value(), "Ann");
    // Parsing both sides compares the values alone, without regard to spacing or the order of
    // keys.
    EXPECT_EQ(nlohmann::json::parse(cloud.Read("users").value.json()),
              nlohmann::json::parse(R"({"u1": {"coins": 300, "name": "Ann", "skins": {"3": true}}})"));

    // A write replaces what was under its path, and a value under a leaf replaces the leaf.
    cloud.Write("users/u1/skins", "[1, 2]");
    // The list took the place of the whole object, so the old key "3" is gone with it.
    EXPECT_EQ(cloud.Read("users/u1/skins").value.json(), "[1,2]");
    EXPECT_FALSE(cloud.Read("users/u1/skins/3").exists);
    cloud.Write("users/u1/coins/bonus", "5");
    // The number 300 could not hold a child, so it gave way to an object with the new key.
    EXPECT_EQ(cloud.Read("users/u1/coins").value.json(), R"({"bonus":5})");

    // Null is a value; a never-written path does not exist.
    cloud.Write("users/u1/nothing", "null");
    EXPECT_TRUE(cloud.Read("users/u1/nothing").exists);
    EXPECT_TRUE(cloud.Read("users/u1/nothing").value.IsNull());
    EXPECT_FALSE(cloud.Read("users/u2").exists);

    auto removed = cloud.platform.database().GetReference("users").Child("u1").RemoveValueAsync();
    EXPECT_FALSE(cloud.Answer(removed).IsFaulted());
    // u1 was the only child of users, and with it removed the parent no longer exists either.
    EXPECT_FALSE(cloud.Read("users").exists);
    EXPECT_FALSE(cloud.platform.database().SetPersistenceEnabled(false));  // already in use
}

TEST(LocalCloud, BadPathsAndKeysFailTheirRequest) {
    Cloud cloud({});
    // One path for each rule: an empty part, a dot, a dollar sign, square brackets and a control
    // character.
    for (const char* path : {"users//x", "users/a.b", "users/$x", "users/[0]", "a\nb"}) {
        auto read = cloud.platform.database().GetValueAsync(path);
        // The path is checked during the call itself, so the task has failed before anything is
        // settled.
        EXPECT_TRUE(read.IsFaulted()) << path;
        EXPECT_NE(read.ErrorMessage().find("bad database path"), std::string::npos) << read.ErrorMessage();
    }
    // The path is good but a key inside the value holds a slash. The whole write is refused, and
    // nothing is stored at users/u1.
    auto write = cloud.platform.database().SetValueAsync("users/u1", CloudValue::Parse(R"({"a/b": 1})").Value());
    EXPECT_TRUE(cloud.Answer(write).IsFaulted());
    EXPECT_FALSE(cloud.Read("users/u1").exists);
}

TEST(LocalCloud, PersistenceKeepsTheDataAndTheQueuedWritesInTheStoreFile) {
    TestFolder folder;
    const auto file = folder.path() / "cloud.sqlite";
    {
        Cloud cloud(folder.path());
        ASSERT_TRUE(cloud.platform.database().SetPersistenceEnabled(true));
        cloud.Write("users/u1/coins", "300");
        cloud.Write("users/u1/coins", "400");
    }
    // The queue keeps a row for each write, even to the same path, while the data keeps only the
    // last value: two rows here, and 400 in the next run.
    EXPECT_EQ(CountRows(file, "SELECT count(*) FROM db_write_queue"), 2);
    {
        Cloud cloud(folder.path());
        cloud.platform.database().SetPersistenceEnabled(true);
        EXPECT_EQ(cloud.Read("users/u1/coins").value, CloudValue::Of(400));
    }
    // Without persistence nothing of the file is seen and nothing reaches it.
    Cloud cloud(folder.path());
    EXPECT_FALSE(cloud.Read("users/u1/coins").exists);
    // This write stays in memory, so the queue in the file still has the two rows of the first
    // run.
    cloud.Write("users/u1/coins", "1");
    EXPECT_EQ(CountRows(file, "SELECT count(*) FROM db_write_queue"), 2);
}

TEST(LocalCloud, ADamagedStoreIsMovedAsideAndANewOneStarted) {
    TestFolder folder;
    // This text is no database. The stream closes at the end of the statement, before the platform
    // opens the file.
    std::ofstream(folder.path() / "cloud.sqlite") << std::string(4096, 'x');
    Cloud cloud(folder.path());
    EXPECT_EQ(cloud.Answer(cloud.platform.CheckAndFixDependenciesAsync()).Result(), DependencyStatus::Available);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "cloud.sqlite.damaged"));
    EXPECT_TRUE(cloud.log.Contains("moved to")) << (cloud.log.lines().empty() ? "" : cloud.log.lines()[0].text);
    auto signIn = cloud.platform.auth().SignInAnonymouslyAsync();
    // Signing in shows that the new store works, not merely that the old one was moved.
    EXPECT_FALSE(cloud.Answer(signIn).IsFaulted()) << signIn.ErrorMessage();
}

TEST(LocalCloud, AppOpenAndOtherEventsGoToTheCloudAnalyticsFile) {
    TestFolder folder;
    {
        Cloud cloud(folder.path());
        ASSERT_TRUE(cloud.platform.OpenAnalytics(folder.path()));
        cloud.platform.LogEvent(CloudPlatform::AppOpenEvent,
                                TextParameters{{"version", "0.1.0"}, {"platform", "Linux"}});
        // An event may go without parameters. Both are read back after the block has ended and the
        // platform is gone.
        cloud.platform.LogEvent("level_start");
    }
    auto lines = ReadEventLines(folder.path() / "analytics" / "cloud.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "app_open");
    EXPECT_EQ(lines[0]["parameters"]["platform"], "Linux");
    EXPECT_EQ(lines[1]["event"], "level_start");
}

}  // namespace
