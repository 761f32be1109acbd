#include "game/flow/GameEvents.h"
