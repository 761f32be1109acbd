#pragma once

#include <optional>
#include <string_view>

#include "engine/services/CloudAuth.h"
#include "engine/services/CloudDatabase.h"
#include "engine/services/CloudTask.h"
#include "engine/services/DatabaseReference.h"
#include "game/analytics/BaseAnalyticsManager.h"

// The cloud platform's side of the game: its analytics back-end, and at start the sign-in
// sequence (dependency check, anonymous sign-in, app-open report) that also releases the boot bar.
class FireBaseManager : public BaseAnalyticsManager {
public:
    static inline InstanceSlot<FireBaseManager> Instance;

    // The six reports go out only while this is true: from the dependency check answering
    // "available" on.
    bool FireBaseOperational() const { return _fireBaseOperational; }

    static CloudAuth& Auth();
    static CloudDatabase& Database();
    // "users/<id>" of the current user of Auth; a reference without a database when nobody is signed in.
    static DatabaseReference UserRef();

    // The sign-in menu's account calls. `_auth` is taken on the first SignIn, so User() is empty
    // until then whatever the platform remembers.
    static CloudTask<CloudUser> SignIn();
    static std::optional<CloudUser> User();
    static void SignOut();

    // Steps shared with Managers::FirebaseManager: dependency check, then the remembered user or
    // an anonymous sign-in, then the app-open report. `tellBoot` lets the boot bar run on once the
    // check has answered and again once a user is known; `operational`, when given, is set when
    // the check answers "available".
    static Routine SignInSequence(bool tellBoot, bool* operational);

    void LogBuySkin(int id) override;
    void LogBuyPurshase(const Product& product) override;
    void LogClickAddCoins() override;
    void LogEventLogin() override;
    void LogEventPurchase() override;
    void LogLevelEndEvent(int id) override;
    void LogLevelLoadEvent(int id) override;
    void LogLevelStartEvent(int id) override;
    void LogLevelUpEvent() override;
    void LogRateUsClick() override;
    void LogTutorialEnd() override;
    void LogTutorialStart() override;

    void Start() override;

private:
    void Report(std::string_view eventName, std::string_view operation);

    bool _fireBaseOperational = false;
};
