/*
 * Reads the options into RoomHostOptions and exits with the result of RoomHostApp. Only the form
 * of the options is checked here; the secret file, the server address and the content are tried
 * when the app prepares itself.
 */
#include <string>

#include <CLI/CLI.hpp>

#include "RoomHostApp.h"
#include "RoomHostOptions.h"

int main(int argc, char** argv) {
    CLI::App cli{"tumblerun-roomhost: trusted headless hosts that run the room server's rooms as master client."};
    cli.set_version_flag("--version", std::string("tumblerun-roomhost ") + TUMBLERUN_VERSION);
    RoomHostOptions options;
    cli.add_option("--server", options.server, "HOST:PORT of the room server")->required();
    cli.add_option("--secret-file", options.secretFile,
                   "File whose first line is the secret the server was given with --room-host-secret")
        ->required();
    cli.add_option("--rooms", options.rooms, "Rooms run at once (one game host each)")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    cli.add_option("--log-file", options.logFile, "Write every host's log there");
    cli.add_option("--content", options.contentDir, "A content folder laid over the built-in content");
    cli.add_option("--seed", options.seed, "The first host's random seed (the others count on)")->capture_default_str();
    // Must be above zero: the app adds it to the time of the next status line, and with 0 a line
    // would come out every frame.
    cli.add_option("--status-interval", options.statusSeconds, "Seconds between status lines")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    return RoomHostApp(options).Run();
}
