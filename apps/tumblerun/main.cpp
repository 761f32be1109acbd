/*
 * Parses the command line, then runs the game unless parsing already gave an exit code.
 */
#include "AppOptions.h"
#include "GameApp.h"
#include "WindowRunner.h"

int main(int argc, char** argv) {
    AppOptions options;
    if (auto exitCode = AppOptions::Parse(argc, argv, options)) return *exitCode;
    return GameApp(options, WindowRunner::Open).Run();
}
