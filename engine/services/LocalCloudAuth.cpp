/*
 * Keeps one account as a row of auth_user and as a copy in memory. The constructor queues a job
 * that loads the row, so CurrentUser is empty until that job has run. Sign-in does its work on the
 * worker and answers through a task, while SignOut clears the copy at once and queues the row's
 * deletion. The copy is guarded by a mutex, and jobs hold it by shared_ptr rather than through
 * this object, so they can outlive it.
 */
#include "engine/services/LocalCloudAuth.h"

#include <sqlite3.h>

#include <array>
#include <random>

#include <fmt/core.h>

#include "engine/services/CloudWorker.h"

namespace {

std::string Text(sqlite3_stmt* statement, int column) {
    // SQLite returns null for a NULL column, which becomes an empty string. Taking the length from
    // SQLite keeps text with embedded zero bytes whole.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// Runs one statement with text bindings; SQLite's message on failure, empty on success.
std::string Exec(sqlite3* db, const char* sql, std::initializer_list<std::string_view> texts, int anonymous = -1) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    int index = 1;
    // SQLite binds a null pointer as NULL, so a view without data is passed as "". Parameters
    // count from 1: two texts take 1 and 2, which leaves 3 for the anonymous flag.
    for (std::string_view text : texts)
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text64(statement, index++, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
    if (rc == SQLITE_OK && anonymous >= 0) rc = sqlite3_bind_int(statement, index, anonymous);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    // Copied before another call on the connection can replace the message. Only SQLITE_DONE
    // counts as success, so this helper does not suit statements that return rows.
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return error;
}

}  // namespace

std::string RandomUuid() {
    std::random_device entropy;  // the system's entropy source (getrandom / /dev/urandom)
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = entropy();
        // Four 32-bit draws, split into bytes, fill all 16.
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // The high half is overwritten and the low half kept: 0xb7 becomes 0x47, so the third group
    // starts with 4.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    // Keeps the low six bits: 0xff becomes 0xbf. The fourth group therefore starts with 8, 9, a or
    // b.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += fmt::format("{:02x}", bytes[i]);
    }
    return text;
}

LocalCloudAuth::LocalCloudAuth(std::shared_ptr<CloudWorker> worker) : _worker(std::move(worker)) {
    _worker->Post([shared = _shared](sqlite3* db, const std::string&) {
        if (!db) return;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT user_id, display_name, anonymous FROM auth_user WHERE slot = 0", -1,
                               &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            CloudUser user{Text(statement, 0), Text(statement, 1), sqlite3_column_int(statement, 2) != 0};
            std::lock_guard lock(shared->mutex);
            shared->user = std::move(user);
        }
        sqlite3_finalize(statement);
    });
}

std::optional<CloudUser> LocalCloudAuth::CurrentUser() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->user;
}

CloudTask<CloudUser> LocalCloudAuth::SignInAnonymouslyAsync() {
    CloudTask<CloudUser>::Completer completer;
    auto task = completer.task();
    _worker->Post(
        [shared = _shared, refuse = refuseSignIn, completer](sqlite3* db, const std::string& openError) mutable {
            if (refuse) return completer.Fail("the local cloud is set to refuse sign-in");
            if (!db) return completer.Fail(openError);
            {
                // An anonymous sign-in while signed in keeps the account.
                std::lock_guard lock(shared->mutex);
                if (shared->user) return completer.Succeed(*shared->user);
            }
            CloudUser user{RandomUuid(), "", true};
            // Slot 0 is the row the constructor reads back on the next start.
            std::string error =
                Exec(db, "INSERT OR REPLACE INTO auth_user(slot, user_id, display_name, anonymous) VALUES (0, ?, ?, ?)",
                     {user.userId, user.displayName}, 1);
            if (!error.empty()) return completer.Fail(fmt::format("can't keep the new account: {}", error));
            {
                // Set only once the row is stored, so a failed write leaves no signed-in user that
                // the next run would not know.
                std::lock_guard lock(shared->mutex);
                shared->user = user;
            }
            completer.Succeed(std::move(user));
        });
    return task;
}

void LocalCloudAuth::SignOut() {
    {
        std::lock_guard lock(_shared->mutex);
        _shared->user.reset();
    }
    _worker->Post([](sqlite3* db, const std::string&) {
        if (db) Exec(db, "DELETE FROM auth_user", {});
    });
}
