#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include <fmt/core.h>

#include "engine/Engine.h"
#include "engine/core/Result.h"
#include "engine/services/CloudTask.h"
#include "engine/services/CloudValue.h"
#include "engine/services/DatabaseReference.h"
#include "game/analytics/Managers/FirebaseManager.h"
#include "game/analytics/Managers/Singleton.h"

namespace Managers {

// The value types a user-record value can be read as and written from.
template <typename T>
Result<T> FromCloudValue(const CloudValue& value);
template <>
Result<bool> FromCloudValue<bool>(const CloudValue& value);
template <>
Result<int> FromCloudValue<int>(const CloudValue& value);
template <>
Result<int64_t> FromCloudValue<int64_t>(const CloudValue& value);
template <>
Result<float> FromCloudValue<float>(const CloudValue& value);
template <>
Result<double> FromCloudValue<double>(const CloudValue& value);
template <>
Result<std::string> FromCloudValue<std::string>(const CloudValue& value);
template <typename T>
const char* CloudTypeName();
template <>
const char* CloudTypeName<bool>();
template <>
const char* CloudTypeName<int>();
template <>
const char* CloudTypeName<int64_t>();
template <>
const char* CloudTypeName<float>();
template <>
const char* CloudTypeName<double>();
template <>
const char* CloudTypeName<std::string>();

// Typed reads and writes of one value of the signed-in user's cloud record, "users/<id>/<key>".
class FirebasePrefs : public Singleton<FirebasePrefs> {
public:
    static constexpr const char* ObjectName = "FirebasePrefs";

    template <typename T>
    CloudWriteTask SetAsync(const std::string& key, const T& value) {
        DatabaseReference user = UserNode();
        if (!user.valid()) return CloudWriteTask::Failed(NoUser());
        if constexpr (std::is_same_v<T, CloudValue>) return user.Child(key).SetValueAsync(value);
        else return user.Child(key).SetValueAsync(CloudValue::Of(value));
    }

    // T's default when the key was never written (silently) or holds null (with a warning); a
    // failed task, and the cast error in the log, when it holds another type.
    template <typename T>
    CloudTask<T> GetAsync(const std::string& key) {
        typename CloudTask<T>::Completer completer;
        auto task = completer.task();
        Read<T>(key, completer);
        return task;
    }

private:
    static DatabaseReference UserNode() { return FirebaseManager::Instance()->UserRef(); }
    static std::string NoUser() { return "no cloud user is signed in"; }

    template <typename T>
    static Task Read(std::string key, typename CloudTask<T>::Completer completer) {
        DatabaseReference user = UserNode();
        if (!user.valid()) {
            completer.Fail(NoUser());
            co_return;
        }
        DataSnapshot snapshot;
        try {
            // A named task: g++ 12 may destroy a temporary in a co_await twice.
            const CloudTask<DataSnapshot> read = user.Child(key).GetValueAsync();
            snapshot = co_await read;
        } catch (const CloudError& e) {
            completer.Fail(e.what());
            co_return;
        }
        if (!snapshot.exists) {
            completer.Succeed(T{});
            co_return;
        }
        if (snapshot.value.IsNull()) {
            Debug::LogWarning("Property " + key + " is null");
            completer.Succeed(T{});
            co_return;
        }
        Result<T> converted = FromCloudValue<T>(snapshot.value);
        if (!converted) {
            Debug::LogError(fmt::format("Failed to cast {0}, got type: {1}, requested type: {2}", key,
                                        snapshot.value.TypeName(), CloudTypeName<T>()));
            completer.Fail(converted.ErrorMessage());
            co_return;
        }
        completer.Succeed(std::move(converted).Value());
    }
};

}  // namespace Managers
