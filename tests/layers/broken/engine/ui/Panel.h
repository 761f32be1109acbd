#pragma once
#include "game/flow/GameValuesManager.h"
