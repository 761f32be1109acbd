#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/OnlineGames.h"

using namespace online_games;

namespace {

constexpr int kRunMs = 240000;  // a course takes about a minute of race; the whole run stays well inside

// The real server and three real games over UDP on 127.0.0.1, each game a returning player (its
// training played once beforehand) with a fixed seed, playing one online round on the autopilot.
class OnlineRun : public testing::Test {
protected:
    Players players;
    std::unique_ptr<ChildProcess> server;
    std::string address;
    std::vector<std::unique_ptr<ChildProcess>> games;

    void SetUp() override {
        for (int i = 1; i <= 3; ++i) {
            players.push_back(std::make_unique<ReturningPlayer>(i, i));
            players.back()->name = "Runner" + std::to_string(i);
            players.back()->trace = true;
            ASSERT_TRUE(players.back()->ready());
        }
        server = StartServer();
        address = ListeningAddress(*server, "listening on 127.0.0.1:");
        ASSERT_FALSE(address.empty()) << server->output();
    }
    void TearDown() override {
        games.clear();
        server.reset();
    }

    ReturningPlayer& P(int i) { return *players[static_cast<size_t>(i - 1)]; }

    // Each game's log and report name the other two by the names they chose.
    void ExpectTheOthersNamed(const std::vector<int>& taking) {
        for (int i : taking) {
            std::set<std::string> reported;
            for (const auto& joined : P(i).Report("room_joined"))
                for (const auto& name : joined["people"]) reported.insert(name.get<std::string>());
            for (const auto& entered : P(i).Report("person_entered"))
                reported.insert(entered["name"].get<std::string>());
            const std::string log = P(i).Log();
            for (int other = 1; other <= 3; ++other) {
                if (other == i) continue;
                SCOPED_TRACE("game " + std::to_string(i) + " naming game " + std::to_string(other));
                EXPECT_TRUE(reported.contains(P(other).name));
                const size_t joined = log.find("Launcher: joined room ");
                const std::string joinedLine = joined == std::string::npos
                                                   ? ""
                                                   : log.substr(joined, log.find('\n', joined) - joined);
                EXPECT_TRUE(joinedLine.find(P(other).name) != std::string::npos ||
                            log.find("Launcher: " + P(other).name + " entered the room") != std::string::npos)
                    << joinedLine;
            }
        }
    }

    // The first game makes the room; the others join it while its master client adds bots.
    void MeetInOneRoom() {
        games = PlayInOneRoom(players, address, {"--rounds", "1", "--max-game-seconds", "400"});
        for (size_t g = 0; g < 3; ++g)
            ASSERT_TRUE(games[g]->WaitForLine("round 1 on Level_4_candy_new", 60000)) << games[g]->output();
    }

    // Everyone who took part in the round saw it end alike; the qualified went on to one course
    // and the eliminated came back to the lobby.
    void ExpectOneRoundAlike(const std::vector<int>& taking) {
        std::set<std::string> rooms, nextCourses;
        std::vector<double> raceTimes, lastQualifiers;
        std::optional<int> quota, qualified;
        for (int i : taking) {
            SCOPED_TRACE("game " + std::to_string(i));
            const auto joined = P(i).Report("room_joined");
            ASSERT_FALSE(joined.empty());
            rooms.insert(joined.back()["room"].get<std::string>());
            const auto started = P(i).Report("round_started");
            ASSERT_FALSE(started.empty());
            EXPECT_EQ(started.front()["course"], "Level_4_candy_new");
            EXPECT_EQ(started.front()["round"], 1);
            EXPECT_EQ(started.front()["people"], 3);
            EXPECT_EQ(started.front()["bots"], 17);
            const auto ended = P(i).Report("round_ended");
            ASSERT_EQ(ended.size(), 1u) << games[static_cast<size_t>(i - 1)]->output();
            if (quota) {
                EXPECT_EQ(ended[0]["quota"], *quota);
            }
            if (qualified) {
                EXPECT_EQ(ended[0]["qualified"], *qualified);
            }
            quota = ended[0]["quota"].get<int>();
            qualified = ended[0]["qualified"].get<int>();
            raceTimes.push_back(ended[0]["race_time"].get<double>());
            lastQualifiers.push_back(ended[0]["last_qualifier"].get<double>());
            const std::string last = P(i).Report("scene_loaded").back()["scene"];
            if (ended[0]["player_qualified"].get<bool>()) {
                EXPECT_NE(last, "Lobby");
                EXPECT_NE(last, "Level_4_candy_new") << "the next course is never the one just played";
                nextCourses.insert(last);
            } else {
                EXPECT_EQ(last, "Lobby");
            }
        }
        ExpectTheOthersNamed(taking);
        EXPECT_EQ(rooms.size(), 1u) << "everyone met in one room";
        EXPECT_EQ(quota, 15);
        EXPECT_EQ(qualified, 15);
        EXPECT_LE(nextCourses.size(), 1u) << "the qualified went on to one course";
        // One race, timed alike from its "Go!": the games differ by the start signal's way to them.
        for (const std::vector<double>* figure : {&raceTimes, &lastQualifiers}) {
            if (figure->empty()) continue;
            const auto [low, high] = std::minmax_element(figure->begin(), figure->end());
            EXPECT_LT(*high - *low, 0.5) << "race figures from " << *low << " to " << *high << " s";
        }
    }
};

TEST_F(OnlineRun, ThreeGamesMeetRaceRoundOneWithSeventeenBotsAndGoTheirWays) {
    MeetInOneRoom();
    for (size_t g = 0; g < 3; ++g) EXPECT_EQ(games[g]->WaitForExit(kRunMs), 0) << games[g]->output();
    ExpectOneRoundAlike({1, 2, 3});
    // Every game reports every runner's qualification, and a qualified runner leaves every course:
    // a person's character at once, a bot 2 s after it was counted; a second more for the room.
    // The times of the game that saw most qualify (the master client's), from its countdown's start,
    // are laid on each game's own countdown start.
    auto since = [&](int i) {
        const double start = P(i).Report("round_started").front()["t"].get<double>();
        std::vector<double> times;
        for (const auto& e : P(i).Report("character_qualified")) times.push_back(e["t"].get<double>() - start);
        return times;
    };
    std::vector<double> reference;
    for (int i = 1; i <= 3; ++i)
        if (since(i).size() > reference.size()) reference = since(i);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        EXPECT_EQ(since(i).size(), 15u);
        const double start = P(i).Report("round_started").front()["t"].get<double>();
        const auto frames = P(i).CharactersByFrame("Level_4_candy_new");
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(std::max_element(frames.begin(), frames.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; })
                      ->second,
                  20);
        // An advert after the round's banner stands the game still, removals and all.
        const double advertFrom = P(i).Report("round_ended").front()["t"].get<double>() + 1.2;
        for (size_t k = 1; k < reference.size(); ++k) {
            const double by = start + reference[k - 1] + 3.0;
            if (by >= advertFrom) break;
            auto later = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.first >= by; });
            if (later == frames.end()) break;  // the course was over here
            EXPECT_LE(later->second, 20 - static_cast<int>(k)) << k << " qualified by " << by - 3 << " s";
        }
    }
    // A qualified person spectates runners still racing only: never one already counted in that
    // game, and never choosing from more than are left.
    int spectators = 0;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        const auto qualified = P(i).Report("character_qualified");
        const auto turns = P(i).Report("spectating");
        spectators += !turns.empty();
        for (const auto& turn : turns) {
            std::set<int> through;
            for (const auto& q : qualified)
                if (q["t"].get<double>() <= turn["t"].get<double>()) through.insert(q["runner"].get<int>());
            EXPECT_EQ(through.count(turn["watching"].get<int>()), 0u) << "watching a runner through at " << turn["t"];
            EXPECT_LE(turn["racing"].get<int>(), 20 - static_cast<int>(through.size())) << "at " << turn["t"];
        }
    }
    EXPECT_GE(spectators, 1) << "a qualified person spectated";
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(5000), 0) << server->output();
}

// The longest a bot stood still in the race on the game's trace, leaving out where bots stand once
// they are through: the last few metres of the course (it runs to lower z).
double LongestStandStill(const std::filesystem::path& trace, double raceStart) {
    struct Seen {
        double t = 0, stillSince = 0;
        float x = 0, z = 0;
    };
    std::ifstream in(trace);
    std::vector<std::array<double, 4>> rows;  // t, id, x, z of bots
    float lowestZ = 1e9f;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        for (size_t at = 0, next; at <= line.size(); at = next + 1) {
            next = std::min(line.find(',', at), line.size());
            f.push_back(line.substr(at, next - at));
        }
        if (f.size() < 8 || f[0] == "t" || f[1] != "Level_4_candy_new") continue;
        const float z = std::stof(f[7]);
        lowestZ = std::min(lowestZ, z);
        // Bots only: a person whose game died keeps their place, standing still, for the rejoin window.
        if (f[3].starts_with("BotCharacter")) rows.push_back({std::stod(f[0]), std::stod(f[2]), std::stod(f[5]), z});
    }
    std::map<double, Seen> bots;
    double longest = 0;
    for (const auto& [t, id, x, z] : rows) {
        if (t < raceStart) continue;
        auto [it, fresh] = bots.try_emplace(id, Seen{t, t, static_cast<float>(x), static_cast<float>(z)});
        Seen& b = it->second;
        const bool moved = std::hypot(x - b.x, z - b.z) > 0.02;
        if (moved || fresh || z < lowestZ + 6) b.stillSince = t;
        longest = std::max(longest, t - b.stillSince);
        b.t = t, b.x = static_cast<float>(x), b.z = static_cast<float>(z);
    }
    return longest;
}

// How many countdowns reached "Go!" on the game since it joined a room.
int RaceStarts(const std::string& log) {
    int starts = 0;
    for (size_t at = log.find("Launcher: joined room ");
         at != std::string::npos && (at = log.find("LogLevelStartEvent", at + 1)) != std::string::npos;)
        ++starts;
    return starts;
}

// The master client dies mid-race: a remaining game becomes master client and takes the race over
// as it stands, with no new countdown; the bots stand still no longer than the server takes to
// call the dead game gone (10 s), then run on under the new master, and the round ends by the
// quota for both. (The dead game's own character keeps its place for the rejoin window.)
TEST_F(OnlineRun, WhenTheMasterClientIsKilledMidRaceAnotherTakesOverAndTheRoundEnds) {
    MeetInOneRoom();
    // Ten seconds into the race (the countdown takes four): no line says so, so wait that long for none.
    games[0]->WaitForLine("a line no game writes", 14000);
    games[0]->Signal(SIGKILL);
    EXPECT_FALSE(games[0]->WaitForExit(5000)) << "killed, it has no exit code";
    for (size_t g = 1; g < 3; ++g) EXPECT_EQ(games[g]->WaitForExit(kRunMs), 0) << games[g]->output();
    ExpectOneRoundAlike({2, 3});
    int switched = 0;
    for (int i : {2, 3}) switched += !P(i).Report("master_switched").empty();
    EXPECT_EQ(switched, 2) << "both heard of the new master client";
    for (int i : {2, 3}) {
        SCOPED_TRACE("game " + std::to_string(i));
        EXPECT_EQ(RaceStarts(P(i).Log()), 1) << "a second countdown";
        const auto started = P(i).Report("round_started");
        ASSERT_FALSE(started.empty());
        EXPECT_LT(LongestStandStill(P(i).folder() / "trace.csv", started.front()["t"].get<double>() + 4.5), 11.0);
    }
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(5000), 0) << server->output();
}

}  // namespace
