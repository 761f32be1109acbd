// The game as a web page: the page's glue (web/page.js) turns the address's query into these
// arguments, and hears the exit code through Module.tumblerunExit.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "AppOptions.h"
#include "GameApp.h"
#include "WindowRunner.h"

namespace {

std::unique_ptr<GameApp> gApp;

EM_JS(void, TellPage, (int code), {
    if (Module.tumblerunExit) Module.tumblerunExit(code);
});

void Exit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    TellPage(code);
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (auto exitCode = AppOptions::Parse(argc, argv, options)) {
        Exit(*exitCode);
        return 0;
    }
    gApp = std::make_unique<GameApp>(options, WindowRunner::Open);
    gApp->Run([](int code) {
        // Called from the game's last frame: the game is let go (its files closed) after that frame.
        emscripten_async_call(
            [](void* exitCode) {
                gApp.reset();
                Exit(static_cast<int>(reinterpret_cast<intptr_t>(exitCode)));
            },
            reinterpret_cast<void*>(static_cast<intptr_t>(code)), 0);
    });
    return 0;
}
