/*
 * Turns the command line into LoadOptions, hands them to LoadRun and exits with its result. Ranges
 * and server addresses are checked by CLI11 while it parses, so a bad value ends the program
 * before a run is built. The one rule that spans two options is tested after the parse.
 */
#include <string>

#include <CLI/CLI.hpp>

#include "LoadOptions.h"
#include "LoadRun.h"
#include "engine/net/transport/NetworkSettings.h"

namespace {
// Only this machine is ever loaded: a load generator aimed elsewhere is an attack.
bool Loopback(const std::string& server) {
    NetworkSettings parsed;
    if (!parsed.SetServer(server)) return false;
    const std::string& host = parsed.serverAddress;
    return host.rfind("127.", 0) == 0 || host == "localhost";
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"tumblerun-load: simulated players against room servers on this machine."};
    LoadOptions o;
    cli.add_option("--server", o.servers,
                   "HOST:PORT of a room server on loopback; repeat to spread clients over several")
        ->check([](const std::string& s) {
            // CLI11 takes an empty string as success and other text as the error. Parsing comes
            // first so that a malformed address is reported with the parser's own reason; Loopback
            // would return false for it too, and the message would then blame the host.
            NetworkSettings parsed;
            const Result<void> set = parsed.SetServer(s);
            if (!set) return set.ErrorMessage();
            return Loopback(s) ? std::string() : std::string("only servers on loopback (127.x, localhost)");
        })
        ->capture_default_str();
    cli.add_option("--clients", o.clients, "Simulated players")->check(CLI::Range(1, 8000))->capture_default_str();
    cli.add_option("--room-size", o.roomSize, "Players a room holds")->check(CLI::Range(1, 64))->capture_default_str();
    cli.add_option("--send-rate", o.sendRate, "Placement updates per second")
        ->check(CLI::Range(1, 60))
        ->capture_default_str();
    cli.add_option("--seconds", o.seconds, "Length of the run")->check(CLI::Range(1.0, 600.0))->capture_default_str();
    cli.add_option("--ramp", o.rampSeconds, "Seconds over which clients connect; latency counts after")
        ->check(CLI::Range(0.0, 120.0))
        ->capture_default_str();
    cli.add_option("--churn", o.churn, "Share of the players in rooms leaving and joining again per second")
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    cli.add_option("--procedure-interval", o.procedureSeconds, "Seconds between a player's procedures")
        ->check(CLI::Range(0.05, 60.0))
        ->capture_default_str();
    cli.add_option("--threads", o.threads, "Threads the clients are spread over")
        ->check(CLI::Range(1, 32))
        ->capture_default_str();
    cli.add_option("--server-pid", o.serverPids, "A server process whose memory per player is reported");
    cli.add_option("--game-version", o.gameVersion, "Game version the clients announce")->capture_default_str();
    cli.add_option("--transport", o.transport,
                   "How the players connect: enet (UDP) or ws (WebSocket, the servers' --ws-port)")
        ->check(CLI::IsMember({"enet", "ws"}))
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    // Latency counts only after the ramp, so --ramp 30 with --seconds 30 would leave nothing to
    // measure. The test sees the final values, so a default left in place for either option is
    // held to it as well.
    if (o.rampSeconds >= o.seconds) {
        std::fprintf(stderr, "tumblerun-load: --ramp must be shorter than --seconds\n");
        return 2;
    }
    return LoadRun(o).Run();
}
