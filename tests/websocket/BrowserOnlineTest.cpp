#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "WsFixture.h"
#include "tests/support/OnlineGames.h"

namespace fs = std::filesystem;
using namespace online_games;

namespace {

// The page in headless Chromium, its console on standard output; one profile (the browser's
// storage) across runs.
class Browser {
public:
    Browser(const fs::path& profile, const std::string& url)
        : _process({"/bin/sh", "-c",
                    "exec chromium --headless=new --no-sandbox --disable-gpu --enable-unsafe-swiftshader "
                    "--no-first-run --disable-dev-shm-usage --autoplay-policy=no-user-gesture-required "
                    "--enable-logging=stderr --v=0 --user-data-dir='" +
                        profile.string() + "' '" + url + "' 2>&1"}) {}
    ~Browser() { Stop(); }
    ChildProcess& process() { return _process; }
    void Stop() {
        _process.Signal(SIGTERM);
        if (!_process.WaitForExit(5000)) _process.Signal(SIGKILL);
    }
    // The report lines the page wrote to its console (report=console), of one kind.
    std::vector<nlohmann::json> Report(const std::string& event) const {
        std::vector<nlohmann::json> found;
        const std::string& out = _process.output();
        const std::string mark = "tumblerun-report ";
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
            const size_t begin = at + mark.size();
            const size_t end = out.find("\", source:", begin);
            if (end == std::string::npos) break;
            auto entry = nlohmann::json::parse(out.substr(begin, end - begin), nullptr, false);
            if (!entry.is_discarded() && entry.value("event", "") == event) found.push_back(std::move(entry));
        }
        return found;
    }

private:
    ChildProcess _process;
};

// The events of the course the online round ran on (the browser's training came before).
std::vector<nlohmann::json> Online(std::vector<nlohmann::json> events) {
    std::erase_if(events, [](const nlohmann::json& e) { return e.value("course", "") != "Level_4_candy_new"; });
    return events;
}

// A server, a desktop game over UDP and the web page over WebSocket meet in one room, race round
// 1 with bots and agree on the course, the quota and the qualified count; the desktop sees the
// browser's player come in.
TEST(BrowserOnline, ADesktopAndABrowserMeetInOneRoomAndRaceRoundOneAlike) {
    const fs::path dist = TUMBLERUN_WEB_DIST;
    if (!fs::exists(dist / "tumblerun.wasm")) GTEST_SKIP() << "no web page in " << dist << ": make web builds it";
    ReturningPlayer desk(1, 1);
    desk.name = "DeskRunner";
    ASSERT_TRUE(desk.ready());
    auto server = StartServer({"--ws-port", "0"});
    const std::string address = ListeningAddress(*server, "listening on 127.0.0.1:");
    auto wsLine = server->WaitForLine("WebSocket listening on ws://127.0.0.1:", 5000);
    ASSERT_TRUE(!address.empty() && wsLine) << server->output();
    const std::string wsAddress = wsLine->substr(wsLine->find("ws://"));
    ChildProcess http(
        {"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dist.string()});
    auto serving = http.WaitForLine("Serving HTTP on", 5000);
    ASSERT_TRUE(serving) << http.output();
    const std::string port = serving->substr(serving->find(" port ") + 6,
                                             serving->find(" (") - serving->find(" port ") - 6);
    const std::string page = "http://127.0.0.1:" + port + "/index.html?autoplay&report=console";
    const fs::path profile = fs::temp_directory_path() / ("tumblerun-browser-" + std::to_string(::getpid()));
    fs::remove_all(profile);

    // The browser plays its training course first (a first run's), so a stand-in holds a room
    // open meanwhile: the desktop joins it, then the browser; once the stand-in goes, the desktop
    // is the master client and fills the room with bots, and the course loads for both.
    auto holder = Peer::Enet(static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))));
    ASSERT_TRUE(Within(5000, [&] {
        holder->Pump();
        return holder->connected;
    }));
    holder->Send(Msg::Hello{NetLimits::kProtocolVersion, "1", "Holder"});
    holder->Send(Msg::CreateRoom{20});
    ASSERT_TRUE(Within(5000, [&] {
        holder->Pump();
        return holder->actor != 0;
    }));
    auto entered = [&](const std::string& name) {
        for (const NetMessage& m : holder->received)
            if (auto* e = std::get_if<Msg::PersonEntered>(&m); e && e->nickName == name) return true;
        return false;
    };
    auto game = desk.Play(address, {"--rounds", "1", "--max-game-seconds", "400"});
    Browser web(profile, page + "&mode=online&server=" + wsAddress + "&name=WebRunner&rounds=1&max-game-seconds=400");
    ASSERT_TRUE(Within(240000, [&] {
        holder->Pump();
        web.process().WaitForLine("\x01", 0);  // takes in its output
        return entered("DeskRunner") && entered("WebRunner");
    })) << web.process().output();
    holder->Send(Msg::LeaveRoom{});
    ASSERT_TRUE(Within(5000, [&] {
        holder->Pump();
        return holder->Last<Msg::LeftRoom>() != nullptr;
    }));
    holder.reset();
    ASSERT_TRUE(web.process().WaitForLine("tumblerun-exit", 300000)) << web.process().output();
    EXPECT_TRUE(web.process().output().find("tumblerun-exit 0") != std::string::npos) << web.process().output();
    EXPECT_EQ(game->WaitForExit(60000), 0) << game->output();

    bool sawBrowser = false;
    for (const auto& e : desk.Report("person_entered")) sawBrowser = sawBrowser || e["name"] == "WebRunner";
    EXPECT_TRUE(sawBrowser) << "the desktop saw the browser's player come in";
    const auto deskJoined = desk.Report("room_joined"), webJoined = web.Report("room_joined");
    ASSERT_FALSE(deskJoined.empty());
    ASSERT_FALSE(webJoined.empty());
    EXPECT_EQ(deskJoined.back()["room"], webJoined.back()["room"]);
    const auto deskStarted = desk.Report("round_started"), webStarted = Online(web.Report("round_started"));
    const auto deskEnded = desk.Report("round_ended"), webEnded = Online(web.Report("round_ended"));
    ASSERT_FALSE(deskStarted.empty() || webStarted.empty());
    ASSERT_EQ(deskEnded.size(), 1u);
    ASSERT_FALSE(webEnded.empty());  // its training's round, then the online one
    for (const auto* started : {&deskStarted, &webStarted}) {
        EXPECT_EQ(started->front()["course"], "Level_4_candy_new");
        EXPECT_EQ(started->front()["people"], 2);
        EXPECT_EQ(started->front()["bots"], 18);
    }
    EXPECT_EQ(deskEnded[0]["quota"], webEnded.back()["quota"]);
    EXPECT_EQ(deskEnded[0]["qualified"], webEnded.back()["qualified"]);
    EXPECT_EQ(deskEnded[0]["qualified"], 15);
    if (!HasFailure()) fs::remove_all(profile);
}

}  // namespace
