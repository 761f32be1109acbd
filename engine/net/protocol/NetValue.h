#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"

// One typed value carried by the room service: a procedure argument or a state-stream entry.
// The order of the alternatives is the wire's kind byte, so it never changes.
using NetValue = std::variant<bool, int32_t, float, Vec3, Quaternion, std::string>;

// The kind's name as errors and logs print it ("bool", "int", ...).
const char* NetValueKindName(size_t kind);
