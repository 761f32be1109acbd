#include "engine/physics/Rigidbody.h"
#include "game/flow/GameEvents.h"
#include "game/round/GameManager.h"
