#pragma once

// The social SDK the game starts at boot: initialisation and the deferred app-link request.
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // Asks for the link the app was installed through; the answer is not used by the game.
    virtual void FetchDeferredAppLink() = 0;
};
