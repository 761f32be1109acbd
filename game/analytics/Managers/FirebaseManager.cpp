/*
 * Gives access to the cloud user and that user's database node, using the client FirebaseUtil
 * caches, and runs the shared sign-in sequence at start. Passing false and null leaves out the
 * boot notices and the operational flag.
 */
#include "game/analytics/Managers/FirebaseManager.h"

#include "engine/services/Services.h"
#include "game/analytics/FireBaseManager.h"
#include "game/analytics/FirebaseUtil.h"

namespace Managers {

CloudAuth& FirebaseManager::Auth() const { return Services::Current().cloud().auth(); }
std::optional<CloudUser> FirebaseManager::User() const { return Auth().CurrentUser(); }
CloudDatabase& FirebaseManager::Database() const { return FirebaseUtil::getDatabase(); }

DatabaseReference FirebaseManager::UserRef() const {
    auto user = User();
    if (!user) return {};
    return Database().GetReference("users").Child(user->userId);
}

void FirebaseManager::Start() { StartRoutine(FireBaseManager::SignInSequence(false, nullptr)); }

}  // namespace Managers
