#pragma once

#include "engine/Engine.h"

// The camera that follows a player, as the player knows it: the player holds it for whoever takes
// the view over (the round's celebration at the finish). The camera controller (above this folder)
// is one.
class PlayerCamera : public Component {};
