/*
 * Starts the servers and games of the online tests as child processes and reads back what each
 * game left on disk. A player's constructor runs the training in a fresh folder, and Play then
 * starts an online game on that same folder. The game writes its log, report and optional trace
 * there, and the reading methods parse those files anew on each call, so they can be used while
 * the game still runs. Child processes pass to the caller, while the folder belongs to the player.
 */
#include "tests/support/OnlineGames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace online_games {

std::string ListeningAddress(ChildProcess& program, const std::string& line, int timeoutMs) {
    auto found = program.WaitForLine(line, timeoutMs);
    if (!found) return {};
    std::string address = found->substr(found->find("127.0.0.1:"));
    return address.substr(0, address.find_first_not_of("0123456789.:"));
}

std::unique_ptr<ChildProcess> StartServer(std::vector<std::string> flags, const std::string& port) {
    std::vector<std::string> argv{TUMBLERUN_SERVER, "--port", port, "--bind", "127.0.0.1"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    return std::make_unique<ChildProcess>(std::move(argv));
}

// Must be constructed inside a running test, because current_test_info() is null outside one.
// Process id, case name and number together keep the folders of parallel runs, cases and players
// apart.
ReturningPlayer::ReturningPlayer(int number, int trainingSeed)
    : _folder(fs::temp_directory_path() /
              ("tumblerun-online-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(number))),
      _number(number) {
    // Process ids come round again, and a leftover folder would mix an old report and log into
    // this run.
    fs::remove_all(_folder);
    // First runs go to the training course; play it now, offline and unhurried by a room.
    ChildProcess training({TUMBLERUN_APP, "--headless", "--autoplay", "--quiet", "--until-scene", "Lobby", "--seed",
                           std::to_string(trainingSeed), "--data-dir", _folder.string()});
    _ready = training.WaitForExit(60000) == 0;
    // ADD_FAILURE does not stop the test, so the object still exists and callers check ready()
    // before they play.
    if (!_ready) ADD_FAILURE() << "player " << number << "'s training did not end well:\n" << training.output();
}

ReturningPlayer::~ReturningPlayer() {
    // A failed case keeps the folders to look at.
    if (testing::Test::HasFailure()) return;
    // A destructor that throws ends the whole test program, so a failed removal is passed over.
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
}

std::unique_ptr<ChildProcess> ReturningPlayer::Play(const std::string& server,
                                                    const std::vector<std::string>& flags) const {
    std::vector<std::string> argv{TUMBLERUN_APP,
                                  "--headless",
                                  "--autoplay",
                                  "--mode",
                                  "online",
                                  "--server",
                                  server,
                                  "--seed",
                                  std::to_string(_number),
                                  "--data-dir",
                                  _folder.string(),
                                  "--report",
                                  (_folder / "report.jsonl").string()};
    // Both fields are read here, so set them before calling Play.
    if (!name.empty()) argv.insert(argv.end(), {"--name", name});
    if (trace) argv.insert(argv.end(), {"--trace", (_folder / "trace.csv").string()});
    argv.insert(argv.end(), flags.begin(), flags.end());
    return std::make_unique<ChildProcess>(std::move(argv));
}

std::vector<nlohmann::json> ReturningPlayer::Report(const std::string& event) const {
    std::vector<nlohmann::json> found;
    std::ifstream lines(_folder / "report.jsonl");
    bool online = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_discarded()) continue;  // a game killed mid-line
        // Stays true from the first room_joined on, and is set before the test below so that this
        // event is itself returned.
        online = online || entry.at("event") == "room_joined";
        if (online && (event.empty() || entry.at("event") == event)) found.push_back(std::move(entry));
    }
    return found;
}

std::vector<std::pair<double, int>> ReturningPlayer::CharactersByFrame(const std::string& course) const {
    std::vector<std::pair<double, int>> frames;
    std::ifstream lines(_folder / "trace.csv");
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        // t,course,id,...: a frame is the lines of one time.
        const size_t first = line.find(',');
        // For "1.5,Level_4,7" the commas are at 3 and 11, so the 7 characters from 4 are compared
        // with the course. A line with fewer than two commas is skipped.
        const size_t second = first == std::string::npos ? first : line.find(',', first + 1);
        if (second == std::string::npos || line.compare(first + 1, second - first - 1, course) != 0) continue;
        const double t = std::stod(line.substr(0, first));
        // Equal text parses to equal doubles, so exact comparison works: rows at 1.5, 1.5 and 1.6
        // give (1.5, 2) and (1.6, 1).
        if (frames.empty() || frames.back().first != t) frames.emplace_back(t, 0);
        ++frames.back().second;
    }
    return frames;
}

// Empty while the file does not exist yet, which lets WaitForLog start polling before the game has
// written anything.
std::string ReturningPlayer::Log() const {
    std::ifstream in(_folder / "log.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ReturningPlayer::WaitForLog(const std::string& text, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looked at before the clock, so even a timeout of 0 checks the log once.
        if (Log().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string ReturningPlayer::Room() const {
    const std::string log = Log();
    const std::string joined = "Launcher: joined room ";
    const size_t at = log.find(joined);
    if (at == std::string::npos) return {};
    const size_t begin = at + joined.size();
    // The name runs to the next space, so a room name with a space in it would be cut short.
    return log.substr(begin, log.find(' ', begin) - begin);
}

Players MakePlayers(int count, int trainingSeed) {
    Players players;
    // Each constructor waits for its training to end, so the trainings run one after another.
    for (int i = 1; i <= count; ++i) players.push_back(std::make_unique<ReturningPlayer>(i, trainingSeed));
    return players;
}

std::vector<std::unique_ptr<ChildProcess>> PlayInOneRoom(const Players& players, const std::string& server,
                                                         const std::vector<std::string>& flags) {
    std::vector<std::unique_ptr<ChildProcess>> games;
    for (const auto& p : players) {
        games.push_back(p->Play(server, flags));
        if (games.size() == 1) {
            // EXPECT rather than ASSERT, which cannot be used in a function that returns a value;
            // after a failure the other games still start.
            EXPECT_TRUE(p->WaitForLog("Launcher: joined room ", 30000)) << p->Log();
        }
    }
    return games;
}

}  // namespace online_games
