#include <set>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/characters/PlayerUI.h"
#include "game/online/PlayerNameInputField.h"

#include "tests/game/online/OnlineFixture.h"

namespace online_test {
namespace {

int Taken(const std::string& text) { return std::stoi(text.substr(0, text.find('/'))); }

class Lobby : public OnlineFixture {};

// Alone in a new room: the master client adds 1 to 3 bots a second, each one place, until the
// room is full; then the first course loads.
TEST_F(Lobby, APersonAloneSeesTheCountRiseOneToThreeASecondToTwentyThenTheCourseLoads) {
    AddGame("Ann", 3);
    PlayOnline(0);
    ASSERT_TRUE(RunUntil([&] { return Scene(0) == kCourse; }, 30));

    const auto& texts = games[0]->playersTexts;
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().second, "1/20");
    EXPECT_EQ(Taken(texts.back().second), 20);
    // The changes come in passes a second apart, 1 to 3 places each.
    double passAt = texts.front().first;
    int passStart = 1;
    int passes = 0;
    for (size_t i = 1; i <= texts.size(); ++i) {
        const bool newPass = i == texts.size() || texts[i].first > texts[i - 1].first + 1e-6;
        if (!newPass) continue;
        const int reached = Taken(texts[i - 1].second);
        if (reached != passStart) {
            EXPECT_GE(reached - passStart, 1);
            EXPECT_LE(reached - passStart, 3) << "at " << texts[i - 1].first;
            EXPECT_NEAR(texts[i - 1].first - passAt, 1.0, 0.05);
            passAt = texts[i - 1].first;
            ++passes;
        }
        passStart = reached;
    }
    EXPECT_GE(passes, 7);  // 19 bots, at most 3 a pass
    EXPECT_LE(passes, 19);
    EXPECT_EQ(Client(0).CurrentRoom()->maxPlayers, 1);
}

// A newcomer counts only people until the master client's count arrives.
TEST_F(Lobby, ANewcomerShowsTwoThenTheMasterClientsCountOfBots) {
    AddGame("Ann", 5);
    PlayOnline(0);
    ASSERT_TRUE(RunUntil([&] { return LauncherOf(0)->botCount >= 6; }, 10));
    const int bots = LauncherOf(0)->botCount;
    ASSERT_EQ(bots, 6) << "the seed no longer stops at six bots; pick another";
    AddGame("Bob", 6);
    PlayOnline(1);
    ASSERT_TRUE(RunUntil([&] { return games[1]->playersTexts.size() >= 2; }, 1));
    EXPECT_EQ(games[1]->playersTexts[0].second, "2/20");
    EXPECT_EQ(games[1]->playersTexts[1].second, "8/20");
    EXPECT_EQ(LauncherOf(0)->PlayersText(), "8/20");
}

// Only the master client's count of bots is taken.
TEST_F(Lobby, ABotCountFromSomeoneElseIsDropped) {
    AddGame("Ann", 5);
    PlayOnline(0);
    AddGame("Bob", 6);
    PlayOnline(1);
    Step(5);
    const int before = LauncherOf(0)->botCount;
    {
        Host::Scope scope(H(1));
        LauncherOf(1)->GetComponent<NetworkView>()->RPC(Launcher::updateBotCountRPC, RpcTarget::Others, 19);
    }
    Step(3);
    EXPECT_LE(LauncherOf(0)->botCount - before, 3);  // a pass of its own at most, never 19
    EXPECT_NE(LauncherOf(0)->PlayersText(), "21/20");
}

// Three who press Play in the same frame meet in one room (joining at random and creating are one
// step on the server), under the names they chose: Bob types his after the game has greeted the
// server. Every client names the others, and on the course draws each character's name.
TEST_F(Lobby, ThreeWhoPressPlayAtOnceMeetInOneRoomUnderTheirNames) {
    for (const char* nick : {"Ann", "Bob", "Cy"}) AddGame(nick, games.size() + 7);
    ASSERT_TRUE(RunUntil(
        [&] {
            for (size_t i = 0; i < 3; ++i)
                if (!Client(i).IsConnectedAndReady()) return false;
            return true;
        },
        5));
    {
        Host::Scope scope(H(1));
        auto* field = H(1).FindObjectOfType<Com::Kelvaroth7::Wobbleon::PlayerNameInputField>();
        ASSERT_TRUE(field);
        field->SetPlayerName("Robert");
    }
    for (size_t i = 0; i < 3; ++i) {
        Host::Scope scope(H(i));
        LauncherOf(i)->PlaySolo();
    }
    ASSERT_TRUE(RunUntil([&] { return Client(0).InRoom() && Client(1).InRoom() && Client(2).InRoom(); }, 5));
    EXPECT_EQ(server->roomCount(), 1u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> names;
        for (const NetPerson& p : Client(i).CurrentRoom()->people) names.push_back(p.nickName);
        EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Robert", "Cy"}));
    }
    EXPECT_TRUE(serverLog.Contains("created by peer 1 (Ann)"));

    ASSERT_TRUE(RunUntil([&] { return Count<Player>(0) == 3 && Count<Player>(1) == 3 && Count<Player>(2) == 3; }, 40));
    Step(10);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::set<std::string> drawn;
        for (auto* ui : H(i).FindObjectsOfType<Com::Kelvaroth7::Wobbleon::PlayerUI>())
            if (ui->playerNameText) drawn.insert(ui->playerNameText->text);
        EXPECT_EQ(drawn, (std::set<std::string>{"Ann", "Robert", "Cy"}));
        // The lobby's last bot count went out before the room left the lobby, not after.
        EXPECT_EQ(H(i).log().Count("there is no view"), 0) << "host " << i;
    }
}

// Back in the lobby with the connection kept (as after the boot scene), the autopilot or a quick
// thumb presses Play in the lobby's first frame, and the room's answer comes before the lobby's
// components have started: the game joins under the saved name, and stays in the room.
TEST_F(Lobby, APlayPressedInTheLobbysFirstFrameJoinsUnderTheSavedNameAndStays) {
    AddGame("Ann", 3);
    ASSERT_TRUE(RunUntil([&] { return Client(0).IsConnectedAndReady(); }, 5));
    {
        Host::Scope scope(H(0));
        Client(0).nickName.clear();  // as before the lobby first set it
        ASSERT_TRUE(H(0).LoadSceneNow("Lobby").Ok());
        LauncherOf(0)->PlaySolo();
    }
    for (int i = 0; i < 10; ++i) {
        server->Service(network.now());
        network.Advance(kFrame);
    }
    Step(30);
    ASSERT_TRUE(Client(0).InRoom()) << "the lobby left the room it had just joined";
    EXPECT_TRUE(serverLog.Contains("created by peer 1 (Ann)")) << "the room was made under another name";
}

// The master client leaves while the room is still filling: the one who follows it goes on
// adding bots until the room is full and loads the course.
TEST_F(Lobby, WhenTheMasterLeavesTheLobbyTheNextMasterFillsTheRoom) {
    AddGame("Ann", 5);
    PlayOnline(0);
    AddGame("Bob", 6);
    PlayOnline(1);
    Step(5);
    games[0]->running = false;
    Client(0).Disconnect();
    ASSERT_TRUE(RunUntil([&] { return Client(1).IsMasterClient(); }, 5));
    EXPECT_TRUE(RunUntil([&] { return Scene(1) == kCourse; }, 30)) << LauncherOf(1)->PlayersText();
}

}  // namespace
}  // namespace online_test
