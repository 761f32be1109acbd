#include "game/flow/SceneNames.h"
#include "game/ui/NoInternetIcon.h"
#include "tests/game/online/OnlineFixture.h"

namespace online_test {
namespace {

class NoConnectionIndicator : public OnlineFixture {
protected:
    // The indicator as the boot scene makes it: the component, its first child the icon shown.
    void AddIndicator(size_t i) {
        Host::Scope scope(H(i));
        GameObject& icon = H(i).CreateGameObject("NoInternetIcon");
        GameObject& shown = H(i).CreateGameObject("Indicator");
        shown.transform().SetParent(&icon.transform());
        icon.AddComponent<NoInternetIcon>();
        indicator = &shown;
    }
    // Whether the icon is on; one destroyed by a scene load is a failure.
    bool Shown() {
        if (!indicator) ADD_FAILURE() << "the indicator did not survive the scene load";
        return indicator && indicator->activeSelf();
    }

    Ref<GameObject> indicator;
};

// The server lost in the middle of a round: the indicator shows on the next frame and the game goes
// back to the lobby with its coins; it stays while the lobby's attempts fail, and goes once a
// server answers again.
TEST_F(NoConnectionIndicator, ShowsTheFrameAfterTheServerIsLostAndGoesWhenTheLobbyReconnects) {
    AddGame("Ann", 3);
    AddIndicator(0);
    Step();
    EXPECT_TRUE(Shown()) << "not connected yet";
    PlayOnline(0);
    ASSERT_TRUE(RunUntil([&] { return Scene(0) == kCourse && RoundOf(0); }, 30));
    EXPECT_FALSE(Shown());
    const double coins = H(0).FindObjectOfType<CurrencyBank>()->coins;

    StopServer();
    ASSERT_TRUE(RunUntil([&] { return !Client(0).IsConnected(); }, 5));
    Step();
    EXPECT_TRUE(Shown());
    ASSERT_TRUE(RunUntil([&] { return Scene(0) == SceneNames::Lobby; }, 5));
    EXPECT_EQ(H(0).FindObjectOfType<CurrencyBank>()->coins, coins);
    // Five seconds of the lobby trying every half second.
    for (int frame = 0; frame < 300; ++frame) {
        Step();
        ASSERT_TRUE(Shown()) << "hidden at frame " << frame << " with no server";
    }
    EXPECT_EQ(H(0).FindObjectsOfType<NoInternetIcon>().size(), 1u);

    StartServer();
    ASSERT_TRUE(RunUntil([&] { return Client(0).IsConnectedAndReady(); }, 5));
    Step();
    EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace online_test
