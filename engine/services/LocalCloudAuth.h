#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "engine/services/CloudAuth.h"

class CloudWorker;

// Anonymous accounts kept in cloud.sqlite (table auth_user): the user id is a random UUID drawn
// from the system's entropy, never from the game's seeded random, so every install has its own.
// The remembered user is read by the worker's first job, before any other request is answered.
class LocalCloudAuth : public CloudAuth {
public:
    explicit LocalCloudAuth(std::shared_ptr<CloudWorker> worker);

    std::optional<CloudUser> CurrentUser() const override;
    CloudTask<CloudUser> SignInAnonymouslyAsync() override;
    void SignOut() override;

    // The local provider refuses every sign-in (to try the failure path).
    bool refuseSignIn = false;

private:
    struct Shared {
        std::mutex mutex;
        std::optional<CloudUser> user;
    };
    std::shared_ptr<CloudWorker> _worker;
    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

// A version-4 UUID from the system's entropy ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx").
std::string RandomUuid();
