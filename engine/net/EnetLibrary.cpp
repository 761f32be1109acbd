#include "engine/net/EnetLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <enet/enet.h>

bool EnetLibrary::Use() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) std::atexit(enet_deinitialize);
        else std::fprintf(stderr, "ENet could not be initialised\n");
    });
    return ok;
}
