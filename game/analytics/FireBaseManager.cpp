/*
 * Signs the player in to the cloud platform at start and forwards a few game events to it. Start
 * runs SignInSequence, which waits for the dependency check, opens the gate that Report tests,
 * then settles on a remembered or new anonymous user and reports the app opening. SignIn, User and
 * SignOut form a separate path for the menu, working through an auth pointer kept per host that
 * stays null until the first SignIn.
 */
#include "game/analytics/FireBaseManager.h"

#include <fmt/core.h>

#include "engine/core/HostSystem.h"
#include "engine/services/Services.h"
#include "game/analytics/FirebaseEvents.h"
#include "game/flow/LoadingManager.h"

namespace {

// `_auth`: static to the game, so one per host.
struct SignInClient : HostSystem {
    static constexpr SystemOrder kOrder = SystemOrder::Game;
    explicit SignInClient(Host&) {}
    CloudAuth* auth = nullptr;
};
// Returns the pointer by reference so that SignIn can fill the host's slot in place.
CloudAuth*& AuthSlot() { return Host::Current().System<SignInClient>().auth; }

void TellBoot() {
    if (auto* boot = Component::FindObjectOfType<LoadingManager>()) boot->LoadedSaves();
}

// Carries the platform's result over to the task the caller holds. The user is logged first
// because Succeed takes it by move; a CloudError becomes a failed task instead of leaving the
// coroutine.
Task FinishSignIn(CloudTask<CloudUser> signIn, CloudTask<CloudUser>::Completer completer) {
    try {
        CloudUser user = co_await signIn;
        Debug::Log(fmt::format("User signed in successfully: ${} (${})", user.displayName, user.userId));
        completer.Succeed(std::move(user));
    } catch (const CloudError& e) {
        Debug::LogError(fmt::format("Auth failed: {}", e.what()));
        completer.Fail(e.what());
    }
}

}  // namespace

CloudAuth& FireBaseManager::Auth() { return Services::Current().cloud().auth(); }
CloudDatabase& FireBaseManager::Database() { return Services::Current().cloud().database(); }

DatabaseReference FireBaseManager::UserRef() {
    auto user = Auth().CurrentUser();
    // For a user id of 42 the path is users/42; with nobody signed in the reference is empty, so
    // callers must allow for that.
    if (!user) return {};
    return Database().GetReference("users").Child(user->userId);
}

CloudTask<CloudUser> FireBaseManager::SignIn() {
    CloudAuth*& auth = AuthSlot();
    if (!auth) auth = &Auth();
    CloudTask<CloudUser>::Completer completer;
    auto task = completer.task();
    FinishSignIn(auth->SignInAnonymouslyAsync(), completer);
    return task;
}

std::optional<CloudUser> FireBaseManager::User() {
    CloudAuth* auth = AuthSlot();
    return auth ? auth->CurrentUser() : std::nullopt;
}

void FireBaseManager::SignOut() {
    if (CloudAuth* auth = AuthSlot()) auth->SignOut();
}

void FireBaseManager::Start() {
    // A duplicate stops here, before it can begin a second sign-in sequence.
    if (Instance && Instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject());
    Instance = this;
    // The flag is passed by address, so this component has to outlive the dependency check;
    // DontDestroyOnLoad keeps it through scene changes.
    StartRoutine(SignInSequence(true, &_fireBaseOperational));
}

Routine FireBaseManager::SignInSequence(bool tellBoot, bool* operational) {
    const CloudTask<DependencyStatus> check = Services::Current().cloud().CheckAndFixDependenciesAsync();
    // Awaited as named objects: g++ 12 may destroy a temporary in a co_await twice.
    Until answered([check] { return check.IsCompleted(); });
    co_await answered;
    // A faulted check has no result to read, so it is treated as unavailable.
    const DependencyStatus status = check.IsFaulted() ? DependencyStatus::UnavailableOther : check.Result();
    if (status != DependencyStatus::Available) {
        Debug::LogError(fmt::format("Could not resolve all cloud dependencies: {}", DependencyStatusName(status)));
    } else {
        Debug::Log("Cloud dependencies are available");
        if (operational) *operational = true;
    }
    // Told whatever the check answered, so an unavailable service does not hold up the boot bar.
    // Sign-in is attempted in either case.
    if (tellBoot) TellBoot();

    const std::optional<CloudUser> known = Auth().CurrentUser();
    if (known) {
        Debug::Log("User already signed in: " + known->userId);
        if (tellBoot) TellBoot();
        FirebaseEvents::AppOpen();
        co_return;
    }
    const CloudTask<CloudUser> signIn = Auth().SignInAnonymouslyAsync();
    Until signedIn([signIn] { return signIn.IsCompleted(); });
    co_await signedIn;
    // A failed sign-in ends here, so the boot hears once, not twice, and no app-open report goes
    // out.
    if (signIn.IsFaulted()) {
        Debug::LogError("Anonymous sign-in failed: " + signIn.ErrorMessage());
        co_return;
    }
    Debug::Log("Successfully signed in: " + signIn.Result().userId);
    if (tellBoot) TellBoot();
    FirebaseEvents::AppOpen();
}

void FireBaseManager::Report(std::string_view eventName, std::string_view operation) {
    // Reports made before the check succeeds are dropped, not queued for later.
    if (!_fireBaseOperational) return;
    Services::Current().cloud().LogEvent(eventName);
    // The operation name goes only to the local log; the service receives eventName.
    Debug::Log(operation);
}

void FireBaseManager::LogEventLogin() { Report("login", "LogEventLogin"); }
void FireBaseManager::LogEventPurchase() { Report("purchase", "LogEventPurchase"); }
// The cloud service gets the level events without their id.
void FireBaseManager::LogLevelEndEvent(int) { Report("level_end", "LogLevelEndEvent"); }
void FireBaseManager::LogLevelLoadEvent(int) { Report("level_load", "LogLevelLoadEvent"); }
void FireBaseManager::LogLevelStartEvent(int) { Report("level_start", "LogLevelStartEvent"); }
void FireBaseManager::LogLevelUpEvent() { Report("level_up", "LogLevelUpEvent"); }

// The cloud service takes none of these; declining quietly leaves them to the other back-ends.
void FireBaseManager::LogBuySkin(int) {}
void FireBaseManager::LogBuyPurshase(const Product&) {}
void FireBaseManager::LogClickAddCoins() {}
void FireBaseManager::LogRateUsClick() {}
void FireBaseManager::LogTutorialEnd() {}
void FireBaseManager::LogTutorialStart() {}
