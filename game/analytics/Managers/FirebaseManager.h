#pragma once

#include <optional>

#include "engine/services/CloudAuth.h"
#include "engine/services/CloudDatabase.h"
#include "engine/services/DatabaseReference.h"
#include "game/analytics/Managers/Singleton.h"

namespace Managers {

// A second sign-in sequence that comes into being on first use (see Singleton): it checks the
// cloud's dependencies and signs in anonymously when nobody is, without the boot bar's notices.
class FirebaseManager : public Singleton<FirebaseManager> {
public:
    static constexpr const char* ObjectName = "FirebaseManager";

    CloudAuth& Auth() const;
    std::optional<CloudUser> User() const;
    // The cached client, with offline persistence (FirebaseUtil).
    CloudDatabase& Database() const;
    // "users/<id>" of the current user; a reference without a database when nobody is signed in.
    DatabaseReference UserRef() const;

    void Start() override;
};

}  // namespace Managers
