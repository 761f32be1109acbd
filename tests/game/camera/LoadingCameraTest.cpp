/*
 * Checks that the loading camera's object stays on while no character belongs to this client, and
 * goes off within a frame of one appearing.
 */
#include "game/camera/LoadingCamera.h"
#include "tests/game/camera/CameraFixture.h"

namespace {

class CoveringCamera : public CameraFixture {};

TEST_F(CoveringCamera, StaysOnUntilTheLocalCharacterExistsThenSwitchesOff) {
    // Online, other people's characters may arrive before this client's own.
    Player& remote = RemotePlayer("Remote");
    BotMovement& bot = Character<BotMovement>("Bot", {1, 0, 0});
    (void)bot;
    GameObject& cover = host.CreateGameObject("Loading Camera");
    cover.AddComponent<LoadingCamera>();
    host.Frames(10, kStep);
    EXPECT_TRUE(cover.activeSelf()) << "a bot or another person's character is not ours";
    // The search already finds a Player here, so the camera cannot go by a Player's existence
    // alone: it has to tell whose character it is.
    EXPECT_EQ(host.FindObjectOfType<Player>(), &remote);

    Character<Player>("Local", {2, 0, 0});
    host.Frame(kStep);
    EXPECT_FALSE(cover.activeSelf());
}

TEST_F(CoveringCamera, WithNoCharacterAtAllItStaysOn) {
    GameObject& cover = host.CreateGameObject("Loading Camera");
    cover.AddComponent<LoadingCamera>();
    host.Run(2);
    EXPECT_TRUE(cover.activeSelf());
}

}  // namespace
