#pragma once

#include <optional>

#include "engine/services/CloudTask.h"
#include "engine/services/CloudUser.h"

// The cloud platform's authentication client. It remembers the signed-in user across runs.
class CloudAuth {
public:
    virtual ~CloudAuth() = default;
    // The signed-in user, as far as the client knows it now (the remembered one is known by the
    // time the platform's dependency check answers).
    virtual std::optional<CloudUser> CurrentUser() const = 0;
    virtual CloudTask<CloudUser> SignInAnonymouslyAsync() = 0;
    // Forgets the signed-in user, here and in what is remembered.
    virtual void SignOut() = 0;
};
