#pragma once

#include "engine/Engine.h"

// The course's finish as the runners see it: where the bots run to, and its volume. The finish
// volume that counts who enters it (Finish, above this folder) is one.
class FinishLine : public Component {};
