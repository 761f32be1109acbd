/*
 * Forwards the press to the shared IronSourceManager, or logs a warning without one.
 */
#include "game/economy/AdButton.h"

#include "game/economy/IronSourceManager.h"

void AdButton::ShowAd() {
    if (IronSourceManager::Instance) IronSourceManager::Instance->ShowInterstitial();
    else Debug::LogWarning("AdButton: there is no advert component");
}
