// A small client of the room server for end-to-end tests: connects over ENet, joins a random
// room (or creates one of --max-players; with --no-create it reports "join failed" and waits),
// greets the others once the room holds --people people (--greetings N times, numbered, 20 a
// second, when N > 1), and reports
// on standard output what it hears. With --then-leave it leaves the room once it has greeted
// ("left the room") and exits 0: a stand-in that holds a room open until the others are in. Exits 0 when the server
// ends the connection because it is stopping, 1 on any other end, 3 when nothing ends it within --max-seconds.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/transport/EnetClientTransport.h"

namespace {

struct Greeter : Component {
    void Awake() override {
        GetComponent<NetworkView>()->RegisterRpc("Greet", RpcSender::Anyone, *this, [](const RpcCall& call) {
            std::printf("greeted by actor %d: %s\n", call.sender, std::get<std::string>(call.args.at(0)).c_str());
            std::fflush(stdout);
        });
    }
};

std::string Arg(int argc, char** argv, const std::string& name, std::string fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string server = Arg(argc, argv, "--server", "127.0.0.1:5055");
    const std::string nick = Arg(argc, argv, "--nick", "probe");
    const int people = std::stoi(Arg(argc, argv, "--people", "2"));
    const double maxSeconds = std::stod(Arg(argc, argv, "--max-seconds", "20"));
    const int greetings = std::stoi(Arg(argc, argv, "--greetings", "1"));
    const int maxPlayers = std::stoi(Arg(argc, argv, "--max-players", "20"));
    bool create = true, thenLeave = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-create") create = false;
        if (std::string(argv[i]) == "--then-leave") thenLeave = true;
    }

    Host host;
    host.scenes().Register("Lobby", [](Host& h) -> Result<void> {
        GameObject& hub = h.CreateGameObject("Hub");
        hub.AddComponent<NetworkView>().viewID = 1;
        hub.AddComponent<Greeter>();
        return {};
    });
    if (!host.LoadSceneNow("Lobby")) return 2;
    NetworkClient& client = host.System<NetworkClient>();
    if (auto set = client.settings.SetServer(server); !set) {
        std::fprintf(stderr, "%s\n", set.ErrorMessage().c_str());
        return 2;
    }
    client.nickName = nick;
    client.gameVersion = std::string(1, '1');  // the game's version
    client.SetTransportFactory([](const NetworkSettings& s) { return std::make_unique<EnetClientTransport>(s); });

    int exitCode = -1;
    client.connectedToMaster.Add([&] {
        std::printf("connected\n");
        client.JoinRandomRoom();
    });
    client.joinRandomFailed.Add([&](const std::string& why) {
        if (create) client.CreateRoom(maxPlayers);
        else std::printf("join failed: %s\n", why.c_str());
    });
    client.joinedRoom.Add([&] {
        std::printf("joined %s as actor %d on %s\n", client.CurrentRoom()->name.c_str(), client.LocalActorNumber(),
                    client.serverAddress().c_str());
    });
    client.disconnected.Add([&](DropReason cause) {
        std::printf("disconnected: %s\n", std::string(DropReasonName(cause)).c_str());
        exitCode = cause == DropReason::ServerShutdown ? 0 : 1;
    });
    client.leftRoom.Add([&] {
        std::printf("left the room\n");
        exitCode = 0;
    });
    if (!client.ConnectUsingSettings()) return 2;

    int greeted = 0;
    using SteadyClock = std::chrono::steady_clock;
    const auto start = SteadyClock::now();
    auto last = start;
    auto lastGreeting = start;
    while (exitCode < 0) {
        auto now = SteadyClock::now();
        if (std::chrono::duration<double>(now - start).count() > maxSeconds) return 3;
        host.Frame(static_cast<float>(std::chrono::duration<double>(now - last).count()));
        last = now;
        if (greeted < greetings && client.InRoom() && client.CurrentRoom()->PlayerCount() >= people &&
            (greeted == 0 || now - lastGreeting >= std::chrono::milliseconds(50))) {
            ++greeted;
            const std::string number = greetings > 1 ? " #" + std::to_string(greeted) : "";
            host.FindObjectOfType<NetworkView>()->RPC("Greet", RpcTarget::Others, "hello from " + nick + number);
            lastGreeting = now;
            if (thenLeave && greeted == greetings && !client.LeaveRoom()) return 1;
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fflush(stdout);
    return exitCode;
}
