// Fuzz target: the store reading what it finds on disk. The first byte picks the case:
//  - below 0x80, a row of a good store whose kind and value come from the bytes (a hand-edited
//    file): every typed read gives the stored value or the default with the read marked bad, a bad
//    value can be kept aside, and the other keys are untouched;
//  - otherwise the bytes are the whole store file: the store still opens, a file it can't use is
//    kept aside byte for byte, and a write afterwards either reads back or says why it failed.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/storage/KeyValueStore.h"
#include "tests/fuzz/FuzzFolder.h"

namespace fs = std::filesystem;

namespace {

FuzzFolder& Folder() {
    static FuzzFolder folder("store");
    return folder;
}

void Fail(const char* why) {
    std::fprintf(stderr, "store: %s\n", why);
    std::abort();
}

std::unique_ptr<KeyValueStore> OpenStore(const fs::path& file) {
    auto store = KeyValueStore::Open(file);
    if (!store) {
        std::fprintf(stderr, "%s\n", store.ErrorMessage().c_str());
        Fail("a store at a writable path must open");
    }
    return std::move(store).Value();
}

// Writes the row as a hand edit would, with the value stored as the selector says.
void EditRow(const fs::path& file, std::string_view kind, uint8_t storage, std::string_view value) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) Fail("the store file can't be opened for the edit");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('fuzzed', ?, ?)", -1, &insert,
                       nullptr);
    sqlite3_bind_text(insert, 1, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
    switch (storage % 4) {
        case 0: sqlite3_bind_text(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
        case 1: sqlite3_bind_blob(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
        case 2: {
            int64_t number = 0;
            for (size_t i = 0; i < value.size() && i < 8; ++i) number = (number << 8) | static_cast<uint8_t>(value[i]);
            sqlite3_bind_int64(insert, 2, number);
            break;
        }
        case 3: {
            uint64_t bits = 0;
            for (size_t i = 0; i < value.size() && i < 8; ++i) bits = (bits << 8) | static_cast<uint8_t>(value[i]);
            double number;
            std::memcpy(&number, &bits, sizeof number);
            sqlite3_bind_double(insert, 2, number);  // NaN is stored as NULL, which the column refuses
            break;
        }
    }
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void HandEditedRow(const fs::path& file, std::string_view bytes) {
    {
        auto store = OpenStore(file);
        store->SetInt("coins", 1250);
        store->SetString("name", "Runner");
    }
    const uint8_t storage = bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0;
    const uint8_t kindChoice = bytes.size() > 2 ? static_cast<uint8_t>(bytes[2]) : 0;
    const std::string_view value = bytes.size() > 3 ? bytes.substr(3) : std::string_view();
    static const char* kinds[] = {"string", "int", "float"};
    const std::string_view kind = kindChoice < 0xF0 ? kinds[kindChoice % 3] : value.substr(0, kindChoice - 0xF0);
    EditRow(file, kind, storage, value);

    auto store = OpenStore(file);
    const std::string text = store->GetString("fuzzed", "default");
    const bool badText = store->LastReadWasBad();
    if (kind != "string" && (text != "default" || badText)) Fail("a string read found a row of another kind");
    const int32_t whole = store->GetInt("fuzzed", -7);
    const bool badWhole = store->LastReadWasBad();
    if (kind != "int" && (whole != -7 || badWhole)) Fail("an int read found a row of another kind");
    if (badWhole && whole != -7) Fail("a bad int read did not give the default");
    const float number = store->GetFloat("fuzzed", -7.5f);
    const bool badNumber = store->LastReadWasBad();
    if (kind != "float" && (number != -7.5f || badNumber)) Fail("a float read found a row of another kind");
    if (badNumber && number != -7.5f) Fail("a bad float read did not give the default");
    if (badText || badWhole || badNumber) {
        auto aside = store->KeepAside("fuzzed");
        if (!aside) Fail("a bad value could not be kept aside");
    }
    if (store->GetInt("coins") != 1250 || store->GetString("name") != "Runner") Fail("another key changed");
    store.reset();
    fs::remove_all(Folder().path());
    fs::create_directories(Folder().path());
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WholeFile(const fs::path& file, std::string_view bytes) {
    FuzzFolder::Write(file, bytes);
    {
        auto store = OpenStore(file);
        for (const auto& entry : fs::directory_iterator(Folder().path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find('-', 17) == std::string::npos &&
                Contents(entry.path()) != bytes)
                Fail("the file kept aside is not the file that was found");
        }
        (void)store->GetInt("coins");
        store->SetInt("probe", 42);
        if (store->LastError().empty() && store->GetInt("probe") != 42)
            Fail("a write that reported success reads back wrong");
    }
    fs::remove_all(Folder().path());
    fs::create_directories(Folder().path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = Folder().path() / "prefs.db";
    if (size == 0 || data[0] < 0x80) HandEditedRow(file, bytes);
    else WholeFile(file, bytes.substr(1));
    return 0;
}
