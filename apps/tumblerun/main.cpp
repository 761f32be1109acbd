#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/Application.h"

int main(int argc, char** argv) {
    CLI::App app{"Tumblerun: a party race over obstacle courses, four elimination rounds, twenty runners."};
    app.set_version_flag("--version", std::string("tumblerun ") + TUMBLERUN_VERSION);
    CLI11_PARSE(app, argc, argv);
    std::printf("%s\n", app.help().c_str());
    return 0;
}
