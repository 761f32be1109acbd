#pragma once
#include "engine/physics/Rigidbody.h"
