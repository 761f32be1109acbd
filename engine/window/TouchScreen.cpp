/*
 * Asks SDL whether it knows of any touch device.
 */
#include "engine/window/TouchScreen.h"

#include <SDL_touch.h>

bool HasTouchScreen() { return SDL_GetNumTouchDevices() > 0; }
