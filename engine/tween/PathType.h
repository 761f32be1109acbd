#pragma once

#include <cstdint>

// How a path joins its points: straight segments, a Catmull-Rom curve through every point, or
// cubic Bézier segments (after the start, the points come in threes: two handles, then the end).
enum class PathType : uint8_t { Linear, CatmullRom, CubicBezier };
