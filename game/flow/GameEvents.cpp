/*
 * Resolves the event set through the current host on each call, caching nothing.
 */
#include "game/flow/GameEvents.h"

#include "engine/core/Host.h"

GameEvents& GameEvents::Current() { return Host::Current().System<GameEvents>(); }
