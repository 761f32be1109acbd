/*
 * Turns the command line into a ServerOptions and hands it to ServerApp, whose Run result becomes
 * the exit code of the process. The options are bound by reference to the fields of one local
 * struct, so a field's initialiser is its default and stays in place when the flag is absent.
 * Ranges and file existence are checked during parsing, so a refused value ends the program before
 * a ServerApp exists.
 */
#include <string>

#include <CLI/CLI.hpp>

#include "ServerApp.h"
#include "ServerOptions.h"

int main(int argc, char** argv) {
    CLI::App cli{"tumblerun-server: the room server of Tumblerun's online play."};
    cli.set_version_flag("--version", std::string("tumblerun-server ") + TUMBLERUN_VERSION);
    ServerOptions options;
    cli.add_option("--port", options.port, "UDP port to listen on (0: any free port)")->capture_default_str();
    cli.add_option("--bind", options.bind, "Address to listen on")->capture_default_str();
    // 4095 is the most peers one ENet host can address, as its peer ids have 12 bits.
    cli.add_option("--max-peers", options.maxPeers, "Connections allowed at once")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    cli.add_option("--log-file", options.logFile, "Also write the log to this file");
    cli.add_option("--stats-interval", options.statsIntervalSeconds, "Seconds between stats lines")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--redis", options.redis,
                   "HOST:PORT of the Redis that holds the room directory shared with other servers");
    cli.add_option("--public-address", options.publicAddress,
                   "HOST:PORT other servers send clients on to (default: the bind address and port)");
    cli.add_option("--redis-expiry", options.directoryExpirySeconds,
                   "Seconds after which a server that stopped answering leaves the directory")
        ->check(CLI::Range(0.5, 600.0))
        ->capture_default_str();
    cli.add_option("--min-tick-ms", options.minTickMs,
                   "Least milliseconds between service ticks: more messages per datagram, at up to that much latency")
        ->check(CLI::Range(0.0, 50.0))
        ->capture_default_str();
    // The check runs only on a value that was given, so the default of -1 (off) stands although
    // the range leaves it out; nobody can type it.
    cli.add_option("--metrics-port", options.metricsPort, "TCP port of the /metrics endpoint (0: any free port)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--rejoin-seconds", options.rejoinSeconds,
                   "Seconds a player whose connection was lost keeps their place in the room (0: none)")
        ->check(CLI::Range(0.0, 600.0))
        ->capture_default_str();
    cli.add_option("--ws-port", options.wsPort, "TCP port of the WebSocket listener for browsers (0: any free port)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--ws-tls-cert", options.wsTlsCert, "PEM certificate (chain) for wss://; with --ws-tls-key")
        ->check(CLI::ExistingFile);
    cli.add_option("--ws-tls-key", options.wsTlsKey, "PEM private key for wss://; with --ws-tls-cert")
        ->check(CLI::ExistingFile);
    // Bound to a vector, so repeats add up: two uses of the flag leave two entries.
    cli.add_option("--ws-allow-origin", options.wsAllowOrigins,
                   "An Origin browsers may connect from (https://example.org); repeat for more; none: any");
    cli.add_option("--ws-public-address", options.wsPublicAddress,
                   "ws://HOST:PORT or wss://HOST:PORT other servers send browsers on to (default: the public "
                   "address's host and --ws-port)");
    cli.add_option("--room-host-secret", options.roomHostSecretFile,
                   "File whose first line is the secret trusted room hosts present (tumblerun-roomhost)");
    // The macro returns from main itself when parsing stops: with 0 after --help or --version,
    // non-zero after an error.
    CLI11_PARSE(cli, argc, argv);
    return ServerApp(options).Run();
}
