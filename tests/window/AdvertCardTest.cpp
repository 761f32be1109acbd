#include <gtest/gtest.h>

#include "engine/services/LocalAdvertisingSdk.h"
#include "engine/services/Services.h"
#include "game/economy/IronSourceManager.h"
#include "tests/window/WindowFixture.h"

class AdvertCard : public WindowFixture {};

// An interstitial covers the lobby as a card with its countdown until it closes by itself.
TEST_F(AdvertCard, AnAdvertCoversTheWindowUntilItCloses) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    ASSERT_TRUE(RunUntil([&] { return IronSourceManager::Instance->IsInterstitialAvailable(); }, 5));
    const auto lobby = Picture();
    IronSourceManager::Instance->ShowInterstitial();
    Frame();
    Frame();
    ASSERT_TRUE(host->paused());
    const auto card = Picture();
    // The card's frame and its blue panel, over everything the lobby drew.
    EXPECT_EQ(Pixel(card, 10, 10), Pixel(card, kWidth - 10, kHeight - 10));
    const auto panel = Pixel(card, kWidth / 5 + 20, kHeight / 4 + 20);
    EXPECT_GT(panel[2], 180);
    EXPECT_LT(panel[0], 80);
    EXPECT_NE(card, lobby);
    ASSERT_TRUE(RunUntil([&] { return !host->paused(); }, 6));
    Frame();
    EXPECT_NE(Pixel(Picture(), kWidth / 5 + 20, kHeight / 4 + 20), panel);
}
