#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/ServerTransport.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/level/Finish.h"
#include "game/online/GameManagerPUN.h"
#include "game/online/Launcher.h"
#include "game/online/RoomHostGame.h"
#include "game/online/RunManagers.h"
#include "game/round/GameManager.h"
#include "tests/support/GameContent.h"

namespace online_test {

using Com::Kelvaroth7::Wobbleon::GameManagerPUN;
using Com::Kelvaroth7::Wobbleon::Launcher;

// One room server and game hosts on an in-memory network, each host in the lobby with the
// long-lived managers the boot scene would have made, stepped in turn with a fake clock.
class OnlineFixture : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    static constexpr const char* kCourse = "Level_4_candy_new";

    struct Game {
        std::unique_ptr<Host> host;
        std::vector<std::pair<double, std::string>> playersTexts;  // (game time, text)
        std::vector<double> countdowns;                            // when each countdown began
        std::vector<RoundEnded> roundsEnded;
        bool running = true;  // stepped; a host that left the test stays off
    };

    MemoryNetwork network{11};
    Log serverLog;
    std::unique_ptr<ServerTransport> serverTransport = network.Listen("server");
    std::unique_ptr<RoomServer> server = std::make_unique<RoomServer>(*serverTransport, serverLog);
    std::vector<std::unique_ptr<Game>> games;
    std::vector<std::unique_ptr<RoomHostGame>> roomHosts;  // stepped before the players' games

    Game& AddGame(const std::string& nick, uint64_t seed) {
        games.push_back(std::make_unique<Game>());
        Game& g = *games.back();
        g.host = std::make_unique<Host>(Host::Settings{.seed = seed});
        Host& h = *g.host;
        Host::Scope scope(h);
        GameContent()->InstallInto(h);
        AddRunManagers(h);

        // The name field's saved name is the nickname.
        PlayerPrefs::SetString("PlayerName", nick);
        NetworkClient& client = h.System<NetworkClient>();
        client.SetTransportFactory([this](const NetworkSettings&) { return network.Dial("server"); });
        GameEvents& events = h.System<GameEvents>();
        events.playersText.Add(
            [&g](const std::string& text) { g.playersTexts.emplace_back(g.host->clock().realtimeSinceStartup, text); });
        events.roundEnded.Add([&g](const RoundEnded& e) { g.roundsEnded.push_back(e); });
        EXPECT_TRUE(h.LoadSceneNow("Lobby").Ok());
        return g;
    }

    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            for (auto& h : roomHosts)
                if (h) h->Frame(kFrame);
            for (auto& g : games) {
                if (!g->running) continue;
                // Every start of a countdown, the first and any repeated one.
                GameManager* round = g->host->FindObjectOfType<GameManager>();
                const std::string before = round ? round->gameState : "";
                g->host->Frame(kFrame);
                round = g->host->FindObjectOfType<GameManager>();
                if (round && round->gameState == round->GameCountdown && before != round->GameCountdown)
                    g->countdowns.push_back(g->host->clock().realtimeSinceStartup);
            }
            if (server) server->Service(network.now());
            network.Advance(kFrame);
        }
    }

    // The server stops (saying goodbye: the in-memory network notices no silence) and nobody
    // listens at its address until StartServer.
    void StopServer() {
        server->Shutdown();
        server.reset();
        serverTransport.reset();
    }
    void StartServer() {
        serverTransport = network.Listen("server");
        server = std::make_unique<RoomServer>(*serverTransport, serverLog);
    }

    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (double t = 0; t < maxSeconds; t += kFrame) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    Host& H(size_t i) { return *games[i]->host; }
    NetworkClient& Client(size_t i) { return H(i).System<NetworkClient>(); }
    Launcher* LauncherOf(size_t i) { return H(i).FindObjectOfType<Launcher>(); }
    GameManager* RoundOf(size_t i) { return H(i).FindObjectOfType<GameManager>(); }
    std::string Scene(size_t i) { return H(i).scenes().activeSceneName(); }
    template <typename T>
    int Count(size_t i) {
        return static_cast<int>(H(i).FindObjectsOfType<T>().size());
    }

    // Presses the online play button once the service is ready, and waits for the room.
    void PlayOnline(size_t i) {
        ASSERT_TRUE(RunUntil([&] { return Client(i).IsConnectedAndReady(); }, 5)) << "host " << i << " never connected";
        Launcher* launcher = LauncherOf(i);
        ASSERT_TRUE(launcher);
        {
            Host::Scope scope(H(i));
            launcher->PlaySolo();
        }
        ASSERT_TRUE(RunUntil([&] { return Client(i).InRoom(); }, 5)) << "host " << i << " never joined a room";
    }

    // Three people meet in one room, the first its master client, and the course starts on all.
    void ThreeOnTheCourse() {
        for (const char* nick : {"Ann", "Bob", "Cy"}) AddGame(nick, games.size() + 1);
        for (size_t i = 0; i < 3; ++i) PlayOnline(i);
        ASSERT_TRUE(Client(0).IsMasterClient());
        ASSERT_TRUE(RunUntil(
            [&] {
                for (size_t i = 0; i < 3; ++i)
                    if (Scene(i) != kCourse || !RoundOf(i)) return false;
                return true;
            },
            30))
            << "the course never loaded on every client";
    }

    // The race is on on all three clients.
    bool AllThreeRacing() {
        return RunUntil(
            [&] {
                for (size_t i = 0; i < 3; ++i)
                    if (RoundOf(i)->gameState != RoundOf(i)->GameInProgress) return false;
                return true;
            },
            10);
    }

    // Every game has seen a round end.
    bool EveryRoundEnded(double maxSeconds) {
        return RunUntil(
            [&] {
                for (auto& g : games)
                    if (g->roundsEnded.empty()) return false;
                return true;
            },
            maxSeconds);
    }

    // The character this client drives as its person's own.
    Player* OwnPlayer(size_t i) {
        for (Player* p : H(i).FindObjectsOfType<Player>())
            if (p->IsMinePlayer()) return p;
        return nullptr;
    }

    // Everyone's characters are there on every running client.
    bool AllCharactersEverywhere(int people) {
        for (size_t i = 0; i < games.size(); ++i) {
            if (!games[i]->running) continue;
            if (Count<Player>(i) != people || Count<BotMovement>(i) != 20 - people) return false;
        }
        return true;
    }

    // Puts a character into the finish volume on the client that drives it.
    void IntoTheFinish(size_t i, CharacterMovement& character, float x) {
        Host::Scope scope(H(i));
        Finish* finish = H(i).FindObjectOfType<Finish>();
        ASSERT_TRUE(finish);
        character.transform().SetPosition(finish->transform().position() + Vec3{x, 0, 0});
        if (Rigidbody* body = character.body()) body->SetVelocity(Vec3::Zero());
    }

    // Sends every bot of the master client into the finish, one after another.
    void BotsFinish(size_t master, int howMany) {
        std::vector<BotMovement*> bots = H(master).FindObjectsOfType<BotMovement>();
        for (int b = 0; b < howMany && b < static_cast<int>(bots.size()); ++b) {
            IntoTheFinish(master, *bots[static_cast<size_t>(b)], static_cast<float>(b % 5) - 2);
            Step(4);
        }
    }
};

}  // namespace online_test
