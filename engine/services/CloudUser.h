#pragma once

#include <string>

// A cloud account as the authentication client knows it.
struct CloudUser {
    std::string userId;
    std::string displayName;  // empty for an anonymous account until the player names it
    bool isAnonymous = true;
};
