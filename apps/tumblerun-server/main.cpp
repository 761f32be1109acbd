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
    cli.add_option("--max-peers", options.maxPeers, "Connections allowed at once")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    cli.add_option("--log-file", options.logFile, "Also write the log to this file");
    cli.add_option("--stats-interval", options.statsIntervalSeconds, "Seconds between stats lines")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    return ServerApp(options).Run();
}
