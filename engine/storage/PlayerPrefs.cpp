/*
 * Forwards preference calls to the current host's KeyValueStore and turns the outcome that store
 * records into log lines. Setters and deletes write first, then log the store's last error if
 * there is one. Typed getters pass their result through Checked, which has a bad stored value
 * copied aside before the caller sees the default. Nothing is cached here: each call looks the
 * store up again.
 */
#include "engine/storage/PlayerPrefs.h"

#include "engine/core/Debug.h"
#include "engine/core/Host.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/PrefsSystem.h"
#include "engine/storage/StoreTransaction.h"

namespace {
KeyValueStore& Store() { return Host::Current().System<PrefsSystem>().store(); }

// A failed write loses nothing already saved, but the game must not fail silently.
void ReportFailure() {
    // Must directly follow the write, since the store's next successful operation clears this
    // text.
    const std::string& error = Store().LastError();
    if (!error.empty()) Debug::LogError(error);
}

// The default is about to stand in for bad data, and may be written over it.
template <typename T>
T Checked(std::string_view key, T value) {
    // A missing key or one of another kind leaves the flag false. An int row holding 3000000000
    // exceeds int32_t, so it sets the flag and the row is copied.
    if (Store().LastReadWasBad()) PlayerPrefs::KeepAside(key);
    return value;
}
}  // namespace

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
    ReportFailure();
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Checked(key, Store().GetString(key, defaultValue));
}
void PlayerPrefs::SetInt(std::string_view key, int32_t value) {
    Store().SetInt(key, value);
    ReportFailure();
}
int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
    return Checked(key, Store().GetInt(key, defaultValue));
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
    ReportFailure();
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Checked(key, Store().GetFloat(key, defaultValue));
}
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
    ReportFailure();
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
    ReportFailure();
}
void PlayerPrefs::Save() { Store().Save(); }

void PlayerPrefs::KeepAside(std::string_view key, std::string_view what) {
    // A value already kept aside still yields a warning here, but no second copy.
    auto kept = Store().KeepAside(key, what);
    if (kept) Debug::LogWarning(kept.Value());
    else Debug::LogError(kept.ErrorMessage());
}

PlayerPrefs::Transaction::Transaction() : _transaction(std::make_unique<StoreTransaction>(Store())) { ReportFailure(); }
PlayerPrefs::Transaction::~Transaction() = default;

bool PlayerPrefs::Transaction::Commit() {
    const bool saved = _transaction->Commit();
    if (!saved) Debug::LogError("nothing of the step was saved: " + Store().LastError());
    return saved;
}
