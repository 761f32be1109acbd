#include "engine/window/TouchScreen.h"

#include <emscripten.h>

// SDL's browser backend adds its touch device only at the first touch; the page knows sooner.
bool HasTouchScreen() {
    return EM_ASM_INT({ return navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches; }) != 0;
}
