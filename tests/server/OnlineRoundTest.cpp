#include <gtest/gtest.h>

#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

// A returning player's data folder (the training behind it, its coins saved) for each client.
class Player {
public:
    Player(const std::string& test, int number)
        : _folder(fs::temp_directory_path() /
                  ("tumblerun-online-" + test + "-" + std::to_string(::getpid()) + "-" + std::to_string(number))),
          _seed(std::to_string(number)) {
        fs::remove_all(_folder);
        ChildProcess training({TUMBLERUN_APP, "--headless", "--autoplay", "--until-scene", "Lobby", "--seed", "3",
                               "--data-dir", _folder.string(), "--quiet"});
        _ready = training.WaitForExit(60000) == 0;
    }
    ~Player() {
        std::error_code ignored;
        fs::remove_all(_folder, ignored);
    }

    bool ready() const { return _ready; }
    // The game online against `server` (paced to the wall clock), ending when `rounds` have ended.
    std::unique_ptr<ChildProcess> Play(const std::string& server, int rounds = 1) const {
        return std::make_unique<ChildProcess>(std::vector<std::string>{
            TUMBLERUN_APP, "--headless", "--autoplay", "--mode", "online", "--server", server, "--rounds",
            std::to_string(rounds), "--seed", _seed, "--ad-fill", "0", "--data-dir", _folder.string(), "--report",
            (_folder / "report.jsonl").string()});
    }
    // The events once the game was in a room: a player eliminated in the training course plays it
    // again on the next start, before going online.
    std::vector<nlohmann::json> Report(const std::string& event) const {
        std::vector<nlohmann::json> found;
        std::ifstream lines(_folder / "report.jsonl");
        bool online = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            nlohmann::json entry = nlohmann::json::parse(line);
            online = online || entry.at("event") == "room_joined";
            if (online && entry.at("event") == event) found.push_back(std::move(entry));
        }
        return found;
    }
    // Polls the game's log until it holds the text; false after the time.
    bool WaitForLog(const std::string& text, int timeoutMs) const {
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string Log() const {
        std::ifstream in(_folder / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int Coins() const {
        auto store = KeyValueStore::Open(_folder / "prefs.sqlite");
        return store ? store.Value()->GetInt("coins", -1) : -1;
    }

private:
    fs::path _folder;
    std::string _seed;
    bool _ready = false;
};

std::string StartServer(ChildProcess& server) {
    auto listening = server.WaitForLine("listening on 127.0.0.1:", 5000);
    return listening ? listening->substr(listening->find("127.0.0.1:")) : std::string();
}

// The first game makes the room; the others start together once it is there, so that all join
// it (games asking while there is no room yet would each make their own).
std::vector<std::unique_ptr<ChildProcess>> PlayInOneRoom(const std::vector<std::unique_ptr<Player>>& players,
                                                         const std::string& server) {
    std::vector<std::unique_ptr<ChildProcess>> games;
    for (auto& p : players) {
        games.push_back(p->Play(server));
        if (games.size() == 1) {
            EXPECT_TRUE(p->WaitForLog("Launcher: joined room ", 30000)) << p->Log();
        }
    }
    return games;
}

std::string RoomOf(const Player& player) {
    const std::string log = player.Log();
    const size_t at = log.find("Launcher: joined room ");
    return at == std::string::npos ? std::string() : log.substr(at + 22, log.find(' ', at + 22) - at - 22);
}

constexpr int kRoundMs = 150000;  // lobby, countdown and a race at the wall clock, with room to spare

// Three players of the real game in one room through a lossy network (5 % of datagrams lost,
// 100 ± 30 ms each way, some duplicated and reordered) play a round to its end: every report shows
// the same quota and qualified count, and every process exits 0.
TEST(OnlineRound, ThreePlayersFinishARoundThroughALossyNetwork) {
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 1; i <= 3; ++i) {
        players.push_back(std::make_unique<Player>("lossy", i));
        ASSERT_TRUE(players.back()->ready());
    }
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--max-peers", "16"});
    const std::string address = StartServer(server);
    ASSERT_FALSE(address.empty()) << server.output();
    ChildProcess proxy({LOSSY_PROXY, "--to", address, "--port", "0", "--loss", "0.05", "--delay-ms", "100",
                        "--jitter-ms", "30", "--duplicate", "0.01", "--reorder", "0.01", "--seconds", "200"});
    auto proxyOn = proxy.WaitForLine("proxy on 127.0.0.1:", 5000);
    ASSERT_TRUE(proxyOn) << proxy.output();
    const std::string lossy = proxyOn->substr(proxyOn->find("127.0.0.1:"));

    auto games = PlayInOneRoom(players, lossy);
    for (size_t i = 0; i < games.size(); ++i) EXPECT_EQ(games[i]->WaitForExit(kRoundMs), 0) << games[i]->output();

    std::set<std::string> rooms;
    std::set<std::pair<int, int>> outcomes;  // quota, qualified
    for (auto& p : players) {
        rooms.insert(RoomOf(*p));
        const auto ended = p->Report("round_ended");
        // The round played together is the first one in the room.
        ASSERT_FALSE(ended.empty()) << p->Log();
        outcomes.insert({ended[0].at("quota").get<int>(), ended[0].at("qualified").get<int>()});
    }
    EXPECT_EQ(rooms.size(), 1u) << "all three must play in one room";
    EXPECT_EQ(outcomes.size(), 1u) << "every client must report the same quota and qualified count";
    EXPECT_EQ(outcomes.begin()->first, 15);

    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(3000), 0) << server.output();
    proxy.Signal(SIGTERM);
    auto done = proxy.WaitForLine("forwarded ", 3000);
    ASSERT_TRUE(done);
    long forwarded = 0, dropped = 0;
    ASSERT_EQ(std::sscanf(done->c_str(), "forwarded %ld, dropped %ld", &forwarded, &dropped), 2);
    EXPECT_GT(dropped, forwarded / 40) << *done;
    EXPECT_EQ(proxy.WaitForExit(3000), 0);
}

// One of three players killed in the middle of a round: the others' games see it leave, with its
// character, and finish the round.
TEST(OnlineRound, APlayerKilledMidRoundLeavesAndTheRoundGoesOn) {
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 1; i <= 3; ++i) {
        players.push_back(std::make_unique<Player>("clientkill", i));
        ASSERT_TRUE(players.back()->ready());
    }
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--max-peers", "16"});
    const std::string address = StartServer(server);
    ASSERT_FALSE(address.empty()) << server.output();
    auto games = PlayInOneRoom(players, address);
    for (auto& g : games) ASSERT_TRUE(g->WaitForLine("round 1 on ", kRoundMs)) << g->output();

    for (auto& p : players) EXPECT_EQ(RoomOf(*p), RoomOf(*players[0]));
    games[2]->Signal(SIGKILL);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(games[static_cast<size_t>(i)]->WaitForExit(kRoundMs), 0) << games[static_cast<size_t>(i)]->output();
    for (int i = 0; i < 2; ++i) {
        const Player& p = *players[static_cast<size_t>(i)];
        EXPECT_NE(p.Log().find("left the room; their character is gone"), std::string::npos) << p.Log();
        EXPECT_EQ(p.Report("round_ended").size(), 1u) << p.Log();
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(3000), 0) << server.output();
}

// The server killed in the middle of a round: every game goes back to the lobby without a
// connection, keeps its coins, and connects again once a server is back on the same port.
TEST(OnlineRound, TheServerKilledMidRoundSendsEveryoneToTheLobbyAndTheyReconnect) {
    std::vector<std::unique_ptr<Player>> players;
    std::vector<int> coins;
    for (int i = 1; i <= 2; ++i) {
        players.push_back(std::make_unique<Player>("serverkill", i));
        ASSERT_TRUE(players.back()->ready());
        coins.push_back(players.back()->Coins());
    }
    auto server = std::make_unique<ChildProcess>(
        std::vector<std::string>{TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--max-peers", "16"});
    const std::string address = StartServer(*server);
    ASSERT_FALSE(address.empty()) << server->output();
    const std::string port = address.substr(address.find(':') + 1);
    auto games = PlayInOneRoom(players, address);
    for (auto& g : games) ASSERT_TRUE(g->WaitForLine("round 1 on ", kRoundMs)) << g->output();

    EXPECT_EQ(RoomOf(*players[0]), RoomOf(*players[1]));
    std::vector<size_t> killedAt;
    for (auto& g : games) killedAt.push_back(g->output().size());
    server->Signal(SIGKILL);
    server->WaitForExit(3000);
    // The silence is noticed within the dead-peer time (10 s): the indicator comes up and the lobby
    // loads, in either order within a frame.
    for (size_t i = 0; i < games.size(); ++i) {
        ChildProcess& g = *games[i];
        EXPECT_TRUE(g.WaitForLine("no-connection indicator shown", 30000)) << g.output();
        EXPECT_TRUE(g.output().find("scene Lobby", killedAt[i]) != std::string::npos || g.WaitForLine("scene Lobby", 30000))
            << g.output();
        EXPECT_NE(players[i]->Log().find("disconnected in a course"), std::string::npos) << players[i]->Log();
        EXPECT_EQ(players[i]->Coins(), coins[i]);
    }
    // The lobby tries the dead server and fails (the connect time, 5 s); the indicator stays.
    for (size_t i = 0; i < games.size(); ++i) {
        ChildProcess& g = *games[i];
        EXPECT_TRUE(g.WaitForLine("disconnected: connect-failed", 30000)) << g.output();
        EXPECT_EQ(g.output().find("no-connection indicator hidden", killedAt[i]), std::string::npos) << g.output();
    }

    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{TUMBLERUN_SERVER, "--port", port, "--bind", "127.0.0.1", "--max-peers", "16"});
    ASSERT_FALSE(StartServer(*server).empty()) << server->output();
    // The lobby retries on its own schedule; connected again, the indicator goes.
    for (size_t i = 0; i < games.size(); ++i) {
        EXPECT_TRUE(games[i]->WaitForLine("no-connection indicator hidden", 30000)) << games[i]->output();
        const std::string log = players[i]->Log();
        const size_t first = log.find("Launcher: connected to the master server");
        EXPECT_NE(log.find("Launcher: connected to the master server", first + 1), std::string::npos) << log;
    }
    for (auto& g : games) g->Signal(SIGKILL);
    for (auto& g : games) g->WaitForExit(3000);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(3000), 0) << server->output();
}

}  // namespace
