/*
 * Looks the events up on the current host at each call.
 */
#include "game/economy/EconomyEvents.h"

#include "engine/core/Host.h"

EconomyEvents& EconomyEvents::Current() { return Host::Current().System<EconomyEvents>(); }
