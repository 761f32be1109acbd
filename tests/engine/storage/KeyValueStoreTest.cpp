/*
 * Exercises a key-value store kept in an SQLite table named prefs, from typed reads and writes to
 * what Open does with a file it can't use. The fixture gives a test its own folder and opens
 * stores at one path in it. Tests act through the store's methods, then change or read the same
 * file from outside, as raw bytes or over a second SQLite connection, and often reopen the store
 * to see what lasted. A later successful call clears LastError, so it has to be read before the
 * next one. Inner blocks close one store before another opens.
 */
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreTransaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string, so the tests can ask for a "-wal" file
// that may not exist and compare the result without a special case.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or replaces its whole content. The parent folder has to exist already, since
// the stream isn't checked.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compared without printing the bytes: a binary mismatch would flood the log.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.size() << " bytes that differ from the expected " << expected.size();
}

// The standard fixes the output of mt19937 for a given seed, so the same seed gives the same bytes
// on each run and a failure can be repeated.
std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// Writes `bytes` over the file's own from `offset` on, as a damaged disk would.
void PatchBytes(const fs::path& file, long offset, const std::string& bytes) {
    // Opening for both reading and writing keeps the bytes outside the patch; opening for output
    // alone would cut the file to nothing. This mode doesn't create a file, so it has to exist
    // first.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as a hand edit or another program would.
// With `keepLog` a write-ahead log stays beside the file, as after a crash.
void Exec(const fs::path& file, const std::string& sql, bool keepLog = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Closing the last connection normally copies the log into the main file and deletes it. This
    // setting stops that, so what was just written stays in the "-wal" file.
    if (keepLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before SQLite's buffer is freed, and the result is asserted after the
    // connection is closed, because a failed ASSERT returns from this function at once.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The first column of the first row, or "" when there is none.
std::string QueryText(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::string text;
    // A step runs only if the one before it succeeded, so a file that won't open or a query that
    // won't compile also gives "". SQLite converts the column to text, which is why a count is
    // compared with "1".
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one. Both calls accept null, so a failed open or prepare needs no path of its own.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return text;
}

// "prefs.sqlite.corrupt-" + yyyymmddThhmmssZ, then "-<n>" when that name was taken.
bool IsMovedAsideName(const std::string& name) {
    const std::string prefix = "prefs.sqlite.corrupt-";
    const std::string stamp = "########T######Z";  // #: a digit
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The length is checked first so that the loop below can index the name up to 21 + 16
    // characters without running past its end.
    if (name.size() < prefix.size() + stamp.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = 0; i < stamp.size(); ++i) {
        const char c = name[prefix.size() + i];
        if (stamp[i] == '#' ? !digit(c) : c != stamp[i]) return false;
    }
    const std::string rest = name.substr(prefix.size() + stamp.size());
    // A rest such as "-2" passes. A lone "-" fails, and so do "-wal" and "-1-wal", which keeps
    // side files out of the result.
    return rest.empty() || (rest.size() > 1 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), digit));
}

// The fields have fixed widths, are padded with zeros and run from year to second, so comparing
// two stamps as strings compares their times.
std::string UtcStampNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // strftime returns the 16 characters it wrote, without the terminating null, and that becomes
    // the string's length.
    return std::string(text, std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc));
}

// Gives a test a folder named after its suite, its own name and the process id, so that tests run
// in parallel processes don't share files. The "data" folder isn't created here: Open has to make
// it, and a test that writes the file before opening must create it first.
class KeyValueStoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterized tests have slashes in their names, which would otherwise become nested
        // folders.
        for (char& c : name) {
            if (c == '/') c = '-';
        }
        _folder = fs::temp_directory_path() / ("tumblerun-" + name + "-" + std::to_string(getpid()));
        // A run that was killed may have left a folder under the same process id.
        fs::remove_all(_folder);
        _file = _folder / "data" / "prefs.sqlite";
    }
    void TearDown() override { fs::remove_all(_folder); }

    // Reports a failed open as a test failure and then returns null, so callers check the pointer
    // with ASSERT before using it. Tests that expect Open to fail call it directly.
    std::unique_ptr<KeyValueStore> OpenStore() const {
        Result<std::unique_ptr<KeyValueStore>> opened = KeyValueStore::Open(_file);
        EXPECT_TRUE(opened.Ok()) << (opened.Ok() ? "" : opened.ErrorMessage());
        return opened.Ok() ? std::move(opened).Value() : nullptr;
    }

    // The files Open moved aside, main files only.
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> moved;
        for (const auto& entry : fs::directory_iterator(_file.parent_path())) {
            if (IsMovedAsideName(entry.path().filename().string())) moved.push_back(entry.path());
        }
        // Directory iteration has no fixed order.
        std::sort(moved.begin(), moved.end());
        return moved;
    }

    // A store at the path that is empty and takes writes that last.
    void ExpectFreshWorkingStore(KeyValueStore& store) const {
        EXPECT_FALSE(store.HasKey("coins"));
        // The 7 stays in the store, and some tests read it back after reopening.
        store.SetInt("coins", 7);
        EXPECT_EQ(store.LastError(), "");
        EXPECT_EQ(store.GetInt("coins"), 7);
    }

    // Everything a test writes goes under here, including copies and decoys, so removing this one
    // folder is enough at the end.
    fs::path _folder;
    fs::path _file;
};

TEST_F(KeyValueStoreFileTest, EachKindSurvivesReopen) {
    // The length is given because a plain literal would end at the embedded null.
    const std::string withNul("a\0b", 3);
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->Warnings().empty());
        store->SetString("name", "Bïlly 🎈");
        store->SetString("empty", "");
        // A default string_view has a null data pointer. SQLite binds a null text pointer as NULL,
        // so the store has to turn this into an empty text for the key to read back as "" instead
        // of the default.
        store->SetString("nullView", std::string_view());
        store->SetString("nul", withNul);
        store->SetString("", "empty key");
        store->SetInt("min", std::numeric_limits<int32_t>::min());
        store->SetInt("max", std::numeric_limits<int32_t>::max());
        // One third has no exact float, yet the value read after reopening is compared with ==.
        // That works because SQLite holds reals as doubles, and a float widens to a double and
        // narrows back without loss.
        store->SetFloat("third", 1.0f / 3.0f);
        store->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store->SetFloat("huge", FLT_MAX);
        store->SetFloat("negativeInfinity", -std::numeric_limits<float>::infinity());
        EXPECT_EQ(store->LastError(), "");
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Warnings().empty());
    EXPECT_EQ(store->GetString("name"), "Bïlly 🎈");
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "default"), "");
    EXPECT_EQ(store->GetString("nullView", "default"), "");
    EXPECT_EQ(store->GetString("nul"), withNul);
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(store->GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store->GetFloat("huge"), FLT_MAX);
    EXPECT_EQ(store->GetFloat("negativeInfinity"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->LastError(), "");
}

TEST(KeyValueStoreKinds, MissingKeyAndOtherKindReadAsDefault) {
    auto store = KeyValueStore::OpenInMemory();
    EXPECT_EQ(store->GetString("missing"), "");
    EXPECT_EQ(store->GetString("missing", "Player"), "Player");
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetInt("missing", 5), 5);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);

    // The three rows all hold twelve, so a store that converted between kinds would return 12
    // below instead of the default.
    store->SetString("s", "12");
    store->SetInt("i", 12);
    store->SetFloat("f", 12.0f);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("f", "d"), "d");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    // Reading under another kind is an ordinary miss, not a failure.
    EXPECT_EQ(store->LastError(), "");
}

TEST(KeyValueStoreKinds, SetReplacesValueAndKind) {
    auto store = KeyValueStore::OpenInMemory();
    store->SetInt("skin", 3);
    store->SetInt("skin", 4);
    EXPECT_EQ(store->GetInt("skin"), 4);
    // A key holds one value of one kind, so this write replaces the int, and reading the key as an
    // int falls back to the default.
    store->SetString("skin", "robot");
    EXPECT_EQ(store->GetString("skin"), "robot");
    EXPECT_EQ(store->GetInt("skin", -1), -1);
    store->SetFloat("skin", 0.5f);
    EXPECT_EQ(store->GetFloat("skin"), 0.5f);
    EXPECT_EQ(store->GetString("skin", "none"), "none");
}

TEST_F(KeyValueStoreFileTest, HasKeyDeleteKeyAndDeleteAllLast) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("coins", 10);
        store->SetString("name", "Ann");
        store->SetFloat("volume", 0.5f);
        EXPECT_TRUE(store->HasKey("coins"));
        EXPECT_FALSE(store->HasKey("Coins"));
        store->DeleteKey("coins");
        // Deleting a key that isn't there is no error.
        store->DeleteKey("never there");
        EXPECT_EQ(store->LastError(), "");
        EXPECT_FALSE(store->HasKey("coins"));
        EXPECT_EQ(store->GetInt("coins", -1), -1);
        EXPECT_TRUE(store->HasKey("name"));
    }
    {
        // Opening again shows that the deletion reached the file and didn't just hide the key in
        // the first store.
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->HasKey("coins"));
        EXPECT_EQ(store->GetString("name"), "Ann");
        store->DeleteAll();
        EXPECT_EQ(store->LastError(), "");
        EXPECT_FALSE(store->HasKey("name"));
        EXPECT_FALSE(store->HasKey("volume"));
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("name"));
    EXPECT_FALSE(store->HasKey("volume"));
}

TEST_F(KeyValueStoreFileTest, HandEditedValuesReadAsDefault) {
    struct Case {
        const char* kind;
        const char* value;  // SQL literal
    };
    // The values miss their kind by type or by range. 4294967296 is 2^32, which would turn into 0
    // if cut to 32 bits; -2147483649 is one below the smallest int32; 1e300 is beyond the largest
    // float. The last row has a kind that none of the getters asks for.
    const Case cases[] = {
        {"int", "'12'"},    {"int", "4294967296"}, {"int", "-2147483649"}, {"int", "1.5"},        {"int", "x'0c'"},
        {"float", "'abc'"}, {"float", "1e300"},    {"string", "42"},       {"string", "x'00ff'"}, {"bool", "1"},
    };
    { ASSERT_TRUE(OpenStore()); }
    // The open just above created the table and closed it again. The value column has no declared
    // type, so SQLite keeps the type of the literal: '12' stays text and x'0c' a blob. The ten
    // keys run from key0 to key9 and none is part of another, which the searches in LastError rely
    // on.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Exec(_file, "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', '" + cases[i].kind + "', " +
                        cases[i].value + ")");
    }
    // SQLite keeps 3 as an integer in an untyped column. In a float row that must read as 3.0 and
    // not count as bad data.
    Exec(_file, "INSERT INTO prefs VALUES('wholeFloat', 'float', 3)");

    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Warnings().empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].kind) + " " + cases[i].value);
        const std::string key = "key" + std::to_string(i);
        const std::string kind = cases[i].kind;
        // Only a read under the row's own kind finds bad data; the others are plain misses.
        EXPECT_EQ(store->GetInt(key, -7), -7);
        // The search result is compared with a bool, so the error must name the key when the
        // getter matches the row's kind and must not when it doesn't. The bool row has to pass all
        // three getters without an error.
        EXPECT_EQ(store->LastError().find(key) != std::string::npos, kind == "int") << store->LastError();
        EXPECT_EQ(store->GetFloat(key, -7.0f), -7.0f);
        EXPECT_EQ(store->LastError().find(key) != std::string::npos, kind == "float") << store->LastError();
        EXPECT_EQ(store->GetString(key, "default"), "default");
        EXPECT_EQ(store->LastError().find(key) != std::string::npos, kind == "string") << store->LastError();
    }
    EXPECT_EQ(store->GetFloat("wholeFloat"), 3.0f);
    EXPECT_EQ(store->LastError(), "");
}

TEST_F(KeyValueStoreFileTest, RandomBytesAreMovedAsideWithSideFiles) {
    fs::create_directories(_file.parent_path());
    // The three files get different seeds, so a side file moved under the wrong name would show
    // up.
    const std::string garbage = RandomBytes(8192, 1);
    const std::string wal = RandomBytes(100, 2);
    const std::string shm = RandomBytes(100, 3);
    WriteBytes(_file, garbage);
    WriteBytes(_file.string() + "-wal", wal);
    WriteBytes(_file.string() + "-shm", shm);

    // The stamp in the new name must lie between the clock readings on both sides of the open. In
    // a fresh folder no number follows the stamp, so it can be compared as it is.
    const std::string before = UtcStampNow();
    auto store = OpenStore();
    const std::string after = UtcStampNow();
    ASSERT_TRUE(store);

    const std::vector<fs::path> moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    const std::string stamp = moved[0].filename().string().substr(std::string("prefs.sqlite.corrupt-").size());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // The side files follow the main file under its new name, so the copy stays complete and no
    // old log is left beside the new store.
    EXPECT_TRUE(SameBytes(ReadBytes(moved[0]), garbage));
    EXPECT_TRUE(SameBytes(ReadBytes(moved[0].string() + "-wal"), wal));
    EXPECT_TRUE(SameBytes(ReadBytes(moved[0].string() + "-shm"), shm));

    ASSERT_EQ(store->Warnings().size(), 1u);
    const std::string& warning = store->Warnings()[0];
    EXPECT_NE(warning.find(_file.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find("not an SQLite database"), std::string::npos) << warning;
    EXPECT_NE(warning.find(moved[0].string()), std::string::npos) << warning;
    ExpectFreshWorkingStore(*store);

    // Without this, the assignment would open the second store while the first is still open.
    store.reset();
    store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Warnings().empty());
    EXPECT_EQ(store->GetInt("coins"), 7);
}

TEST_F(KeyValueStoreFileTest, UnreadableStoresAreMovedAside) {
    const std::string goodTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL);";
    // A file is built in up to two steps: SQL run through SQLite, then raw bytes laid over the
    // result.
    struct Case {
        const char* name;
        std::string sql;    // builds the file through SQLite when not empty
        std::string bytes;  // then written over the file from `offset` on
        long offset;
        const char* reason;  // expected in the warning
        bool keepLog = false;
    };
    // The first five are sound databases in which prefs has the wrong shape; the others have
    // damaged or unknown bytes. Strings that contain nulls are given with their length. The
    // damaged page case writes 500 values of 80 hex digits, at least 40000 bytes, so a patch at 3
    // * 4096 + 10 = 12298 falls inside the file, ten bytes into the fourth page when pages have
    // 4096 bytes.
    const Case cases[] = {
        {"missing kind column", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL);", "", 0, "columns"},
        {"typed value column", "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value TEXT NOT NULL);", "",
         0, "columns"},
        {"no primary key", "CREATE TABLE prefs(key TEXT, kind TEXT NOT NULL, value NOT NULL);", "", 0, "columns"},
        {"wrong shape with its log", "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY, value);", "", 0,
         "columns", true},
        {"prefs is a view", "CREATE VIEW prefs AS SELECT 1 AS key;", "", 0, "view"},
        {"short text", "", "hello", 0, "not an SQLite database"},
        {"header then garbage", "", std::string("SQLite format 3\0", 16) + RandomBytes(4000, 4), 0, ""},
        {"damaged page",
         goodTable + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                     "INSERT INTO prefs SELECT 'key' || i, 'string', hex(randomblob(40)) FROM n;",
         RandomBytes(200, 5), 3 * 4096 + 10, ""},
        // Bytes 44-47 are the schema format (1 to 4) and byte 18 the file format needed to write
        // (1 or 2): numbers from a newer or a damaged file.
        {"unknown schema format", goodTable + "INSERT INTO prefs VALUES('coins', 'int', 7);",
         std::string("\0\0\0\5", 4), 44, "unsupported file format"},
        {"newer format to write", goodTable + "INSERT INTO prefs VALUES('coins', 'int', 7);", "\3", 18,
         "can't be written by this SQLite"},
    };
    for (const Case& fixture : cases) {
        SCOPED_TRACE(fixture.name);
        // Each round starts without the files of the last one, since the check below expects
        // exactly one moved file.
        fs::remove_all(_folder);
        fs::create_directories(_file.parent_path());
        // The file has to exist before it is patched, so a case without SQL starts from an empty
        // one.
        if (fixture.sql.empty()) WriteBytes(_file, "");
        else Exec(_file, fixture.sql, fixture.keepLog);
        if (!fixture.bytes.empty()) PatchBytes(_file, fixture.offset, fixture.bytes);
        const std::string original = ReadBytes(_file);
        const std::string originalLog = ReadBytes(_file.string() + "-wal");
        // Checks the fixture itself: the case that keeps its log must have one and the others must
        // not. In that case the table stands in the log and not yet in the main file, so the wrong
        // shape is found only by reading both.
        EXPECT_EQ(originalLog.empty(), !fixture.keepLog);

        auto store = OpenStore();
        ASSERT_TRUE(store);
        const std::vector<fs::path> moved = MovedAside();
        ASSERT_EQ(moved.size(), 1u);
        // The bytes must match exactly, so looking into the file may not fold its log or repair
        // anything before the move. Without a log, both sides of the second comparison are empty
        // strings.
        EXPECT_TRUE(SameBytes(ReadBytes(moved[0]), original));
        EXPECT_TRUE(SameBytes(ReadBytes(moved[0].string() + "-wal"), originalLog));
        ASSERT_EQ(store->Warnings().size(), 1u);
        EXPECT_NE(store->Warnings()[0].find(fixture.reason), std::string::npos) << store->Warnings()[0];
        EXPECT_NE(store->Warnings()[0].find(moved[0].string()), std::string::npos) << store->Warnings()[0];
        // Two of the cases had a coins row in the damaged file, so this also shows that it wasn't
        // carried over.
        ExpectFreshWorkingStore(*store);
    }
}

TEST_F(KeyValueStoreFileTest, MovingAsideNeverOverwritesEarlierCopies) {
    fs::create_directories(_file.parent_path());
    // Names an earlier damaged store may hold this very second, a side file alone included.
    const fs::path taken = _folder / "data" / ("prefs.sqlite.corrupt-" + UtcStampNow());
    // If the clock moves on to the next second before Open, the new copy gets a later stamp and
    // the checks below still hold.
    WriteBytes(taken, "first");
    WriteBytes(taken.string() + "-1-wal", "second's log");

    const std::string garbage = RandomBytes(1000, 6);
    WriteBytes(_file, garbage);
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->Warnings().size(), 1u);
    EXPECT_EQ(ReadBytes(taken), "first");
    EXPECT_EQ(ReadBytes(taken.string() + "-1-wal"), "second's log");
    // "-1" is taken through its side file alone, so this second's copy must be "-2".
    EXPECT_FALSE(fs::exists(taken.string() + "-1"));
    // The plain name is also the start of the numbered ones, such as the name ending in "-2", so
    // the closing quote is part of the search.
    EXPECT_EQ(store->Warnings()[0].find(taken.string() + "'"), std::string::npos) << store->Warnings()[0];
    // The store has to be closed before its file is overwritten below.
    store.reset();

    // A second damaged store in the same folder gets a name of its own too.
    const std::string moreGarbage = RandomBytes(1000, 7);
    WriteBytes(_file, moreGarbage);
    store = OpenStore();
    ASSERT_TRUE(store);

    // The contents are compared instead of the names, which depend on the second in which each
    // open ran.
    std::vector<std::string> contents;
    for (const fs::path& file : MovedAside()) contents.push_back(ReadBytes(file));
    EXPECT_EQ(contents.size(), 3u);  // the decoy's name matches the pattern as well
    EXPECT_NE(std::find(contents.begin(), contents.end(), garbage), contents.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(), moreGarbage), contents.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(), "first"), contents.end());
}

TEST_F(KeyValueStoreFileTest, EmptyFileAndForeignTablesAreKept) {
    fs::create_directories(_file.parent_path());
    // SQLite takes a file of zero bytes for an empty database, so it is used where it stands.
    WriteBytes(_file, "");
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->Warnings().empty());
        ExpectFreshWorkingStore(*store);
    }
    // A table the store doesn't know is no reason to move the file. The 7 read below was left by
    // the check above, so the same database is still in use.
    Exec(_file, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('keep me');");
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->Warnings().empty());
        EXPECT_EQ(store->GetInt("coins"), 7);
    }
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(QueryText(_file, "SELECT text FROM notes"), "keep me");
}

TEST_F(KeyValueStoreFileTest, UnusablePathsAreErrorsThatLeaveFilesAlone) {
    fs::create_directories(_file);  // a folder where the store should be
    Result<std::unique_ptr<KeyValueStore>> opened = KeyValueStore::Open(_file);
    ASSERT_FALSE(opened.Ok());
    // A path that can't be used is treated differently from a damaged file: Open returns an error
    // that names the path, and the folder stays where it is.
    EXPECT_NE(opened.ErrorMessage().find(_file.string()), std::string::npos) << opened.ErrorMessage();
    EXPECT_TRUE(fs::is_directory(_file));
    EXPECT_TRUE(MovedAside().empty());

    // A file where the data folder should be.
    const fs::path blocker = _folder / "blocker";
    WriteBytes(blocker, "not a folder");
    // A regular file can't contain anything, so neither a folder nor a store can be created under
    // it.
    const fs::path inside = blocker / "prefs.sqlite";
    opened = KeyValueStore::Open(inside);
    ASSERT_FALSE(opened.Ok());
    EXPECT_NE(opened.ErrorMessage().find(inside.string()), std::string::npos) << opened.ErrorMessage();
    EXPECT_EQ(ReadBytes(blocker), "not a folder");
}

TEST_F(KeyValueStoreFileTest, FailedWritesAreRecordedAndKeepTheOldValue) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("coins", 5);
    store->SetFloat("volume", 0.25f);
    // Another program makes every write fail, as a full disk would.
    Exec(_file,
         "CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
         "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
         "CREATE TRIGGER refuseDelete BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");

    // Insert and update are both refused, so the write fails whichever of them the store uses. The
    // message must carry the key and SQLite's own text.
    store->SetInt("coins", 6);
    EXPECT_NE(store->LastError().find("coins"), std::string::npos) << store->LastError();
    EXPECT_NE(store->LastError().find("disk is full"), std::string::npos) << store->LastError();
    EXPECT_EQ(store->GetInt("coins"), 5);
    // The successful read has cleared the error, which is why the message is checked before the
    // value.
    EXPECT_EQ(store->LastError(), "");

    store->SetString("new", "x");
    EXPECT_NE(store->LastError(), "");
    EXPECT_FALSE(store->HasKey("new"));
    // The trigger aborts the statement at a row, and SQLite then undoes the statement as a whole,
    // so the rows are still there.
    store->DeleteAll();
    EXPECT_NE(store->LastError().find("disk is full"), std::string::npos) << store->LastError();
    EXPECT_TRUE(store->HasKey("coins"));

    // SQLite turns a NaN into NULL, which couldn't be read back as a float. The call has to record
    // an error that names the key and leave the 0.25 in place.
    store->SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(store->LastError().find("volume"), std::string::npos) << store->LastError();
    EXPECT_EQ(store->GetFloat("volume"), 0.25f);

    Exec(_file, "DROP TRIGGER refuseInsert; DROP TRIGGER refuseUpdate; DROP TRIGGER refuseDelete;");
    // The same store has to work again once the cause is gone, without being reopened.
    store->SetInt("coins", 6);
    EXPECT_EQ(store->LastError(), "");
    EXPECT_EQ(store->GetInt("coins"), 6);
}

TEST_F(KeyValueStoreFileTest, SaveFoldsTheLogIntoTheMainFile) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("coins", 99);
    const fs::path copy = _folder / "copy.sqlite";

    // The main file alone, without its log, holds the value only after Save.
    fs::copy_file(_file, copy);
    {
        auto copied = KeyValueStore::Open(copy);
        ASSERT_TRUE(copied.Ok()) << copied.ErrorMessage();
        // The copy opens as a store without the key, so the value was still in the log, which
        // wasn't copied.
        EXPECT_FALSE(copied.Value()->HasKey("coins"));
    }
    // Opening the copy may have left side files. They go with it, because an old log beside the
    // next copy could be applied to it, and copy_file fails if its target exists.
    fs::remove(copy);
    fs::remove(copy.string() + "-wal");
    fs::remove(copy.string() + "-shm");

    store->Save();
    EXPECT_EQ(store->LastError(), "");
    // The store is still open here, so it is Save that moved the value and not the folding that
    // happens on close.
    fs::copy_file(_file, copy);
    auto copied = KeyValueStore::Open(copy);
    ASSERT_TRUE(copied.Ok()) << copied.ErrorMessage();
    EXPECT_EQ(copied.Value()->GetInt("coins"), 99);
}

TEST_F(KeyValueStoreFileTest, ValueSurvivesAProcessKilledRightAfterSet) {
    // The path was built from the process id before the fork, so both processes use the same file.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child must not return into the test framework, which would go on to run the teardown and
    // later tests twice. It reports through its exit code: 2 for a failed open, 3 for a failed
    // write, 4 if the signal didn't end it.
    if (child == 0) {
        Result<std::unique_ptr<KeyValueStore>> opened = KeyValueStore::Open(_file);
        if (!opened.Ok()) _exit(2);
        opened.Value()->SetInt("coins", 1234);
        opened.Value()->SetString("name", "Kim");
        if (!opened.Value()->LastError().empty()) _exit(3);
        // SIGKILL can't be caught, so no destructor runs and the store gets no chance to fold its
        // log into the main file on closing.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The kill left the values in the log, not yet in the main file.
    EXPECT_GT(fs::file_size(_file.string() + "-wal"), 0u);

    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Warnings().empty());
    EXPECT_EQ(store->GetInt("coins"), 1234);
    EXPECT_EQ(store->GetString("name"), "Kim");
}

TEST_F(KeyValueStoreFileTest, TransactionLandsAllOrNothing) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        {
            // The transaction ends with its scope and is rolled back unless Commit was called
            // first. A Save inside must not make the step fail.
            StoreTransaction step(*store);
            store->SetInt("coins", 300);
            store->Save();  // waits for the commit
            store->SetString("game", "played");
            EXPECT_TRUE(step.Commit()) << store->LastError();
        }
        {
            StoreTransaction step(*store);
            store->SetInt("coins", 600);
            store->SetString("game", "again");
        }  // no commit: rolled back
        EXPECT_EQ(store->GetInt("coins"), 300);

        // A write inside that fails takes the whole step with it.
        Exec(_file,
             "CREATE TRIGGER refuseGame BEFORE UPDATE ON prefs WHEN new.key = 'game' "
             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
        {
            // The coins write goes through and the game write is refused, since the first step
            // created that row and this one updates it. Commit then returns false, and the 900 is
            // undone as well.
            StoreTransaction step(*store);
            store->SetInt("coins", 900);
            store->SetString("game", "twice");
            EXPECT_FALSE(step.Commit());
            EXPECT_NE(store->LastError().find("disk is full"), std::string::npos) << store->LastError();
        }
        EXPECT_EQ(store->GetInt("coins"), 300);
        // Run after the step has ended, because SQLite allows one writer at a time and an open
        // transaction could lock out this second connection.
        Exec(_file, "DROP TRIGGER refuseGame");
        store->SetInt("coins", 301);  // outside a transaction, writes land one by one again
        EXPECT_EQ(store->LastError(), "");
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("coins"), 301);
    EXPECT_EQ(store->GetString("game"), "played");
}

TEST_F(KeyValueStoreFileTest, BadValueIsKeptAsideOnceAndWarnedAbout) {
    { ASSERT_TRUE(OpenStore()); }
    // 5000000000 is above 2147483647, the largest int32, so reading it as an int finds bad data.
    Exec(_file, "INSERT INTO prefs VALUES('coins', 'int', 5000000000)");
    auto store = OpenStore();
    ASSERT_TRUE(store);
    std::vector<std::string> warnings;
    store->warned.Add([&](const std::string& w) { warnings.push_back(w); });

    // The order matters: LastReadWasBad speaks of the latest read, and the copy has to be made
    // before the next write replaces the value.
    EXPECT_EQ(store->GetInt("coins"), 0);
    EXPECT_TRUE(store->LastReadWasBad());
    auto kept = store->KeepAside("coins");
    ASSERT_TRUE(kept) << kept.ErrorMessage();
    store->SetInt("coins", 300);  // the game writes over the bad value
    EXPECT_EQ(store->GetInt("coins"), 300);
    EXPECT_FALSE(store->LastReadWasBad());

    // The copy is a row of its own with the old kind and value. Its key starts with the old key
    // and ".unreadable-"; the rest is looked up here and not assumed.
    const std::string aside = QueryText(_file, "SELECT key FROM prefs WHERE key LIKE 'coins.unreadable-%'");
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(QueryText(_file, "SELECT value FROM prefs WHERE key = '" + aside + "'"), "5000000000");
    EXPECT_EQ(QueryText(_file, "SELECT kind FROM prefs WHERE key = '" + aside + "'"), "int");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(aside), std::string::npos) << warnings[0];

    // The same bad value read again is not kept a second time.
    Exec(_file, "UPDATE prefs SET value = 5000000000 WHERE key = 'coins'");
    // The result isn't needed. This makes the bad value the latest one read before KeepAside, as
    // in the first round.
    store->GetInt("coins");
    ASSERT_TRUE(store->KeepAside("coins"));
    EXPECT_EQ(QueryText(_file, "SELECT count(*) FROM prefs WHERE key LIKE 'coins.unreadable-%'"), "1");
    // The second call warns again although it makes no second copy.
    EXPECT_EQ(warnings.size(), 2u);
}

}  // namespace
