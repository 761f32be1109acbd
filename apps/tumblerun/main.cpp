#include "AppOptions.h"
#include "GameApp.h"

int main(int argc, char** argv) {
    AppOptions options;
    if (auto exitCode = AppOptions::Parse(argc, argv, options)) return *exitCode;
    return GameApp(options).Run();
}
