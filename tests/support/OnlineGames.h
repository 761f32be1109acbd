#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/server/ChildProcess.h"

// Real processes for the online tests: the room server and headless games on the autopilot, over
// UDP on 127.0.0.1. Every wait is bounded; what a test starts ends with it.
namespace online_games {

// "127.0.0.1:PORT" from the line a program writes once it listens (the server's "listening on
// 127.0.0.1:", the lossy proxy's "proxy on 127.0.0.1:"); empty when none came within the time.
std::string ListeningAddress(ChildProcess& program, const std::string& line, int timeoutMs = 5000);

// tumblerun-server on 127.0.0.1, on a free port unless told one, with any further flags.
std::unique_ptr<ChildProcess> StartServer(std::vector<std::string> flags = {}, const std::string& port = "0");

// A returning player: a data folder of its own (one per test process, as other checkouts run the
// same cases at once) whose training was played once, offline; its game's report and log are read
// from there. The folder is removed at the end unless the test failed.
class ReturningPlayer {
public:
    ReturningPlayer(int number, int trainingSeed);
    ~ReturningPlayer();
    ReturningPlayer(const ReturningPlayer&) = delete;
    ReturningPlayer& operator=(const ReturningPlayer&) = delete;

    // The nickname the game plays under (--name); the saved one when empty.
    std::string name;
    // Whether the game writes its per-character trace (--trace) into its folder.
    bool trace = false;

    bool ready() const { return _ready; }
    const std::filesystem::path& folder() const { return _folder; }
    // The game online against `server` with seed `number`, paced to the wall clock, and any
    // further flags (--rounds, --name, ...).
    std::unique_ptr<ChildProcess> Play(const std::string& server, const std::vector<std::string>& flags) const;
    // The report's events once the game was in a room (a player eliminated in the training
    // course plays it again on the next start, before going online); of one kind, or all.
    std::vector<nlohmann::json> Report(const std::string& event = {}) const;
    std::string Log() const;
    // From the trace, per frame of a course: the game time and how many characters it held.
    std::vector<std::pair<double, int>> CharactersByFrame(const std::string& course) const;
    // Polls the game's log until it holds the text; false after the time.
    bool WaitForLog(const std::string& text, int timeoutMs) const;
    // The room the game joined first, from its log; empty if none.
    std::string Room() const;

private:
    std::filesystem::path _folder;
    int _number;
    bool _ready = false;
};

using Players = std::vector<std::unique_ptr<ReturningPlayer>>;

// Players 1..count, each ready (an ADD_FAILURE names one that is not).
Players MakePlayers(int count, int trainingSeed);

// The first game makes the room; the others start together once it is there, so that all join
// it (games asking while there is no room yet would each make their own).
std::vector<std::unique_ptr<ChildProcess>> PlayInOneRoom(const Players& players, const std::string& server,
                                                         const std::vector<std::string>& flags);

}  // namespace online_games
