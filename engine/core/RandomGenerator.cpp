/*
 * Maps raw 32-bit engine draws to ints and floats; an integer range may use up several draws, a
 * float exactly one.
 */
#include "engine/core/RandomGenerator.h"

void RandomGenerator::SetSeed(uint64_t seed) {
    const auto low = static_cast<uint32_t>(seed);
    const auto high = static_cast<uint32_t>(seed >> 32);
    if (high == 0) {
        _engine.seed(low);
        return;
    }
    std::seed_seq sequence{low, high};
    _engine.seed(sequence);
}

int RandomGenerator::Range(int min, int max) {
    // An empty range returns before drawing, so the sequence does not advance.
    if (max <= min) return min;
    // Widened first because max - min can overflow int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // For a span of 10, 2^32 % 10 is 6, so draws from 4294967290 up are redrawn.
    uint64_t draw;
    do {
        draw = _engine();
    } while (draw >= limit);
    return static_cast<int>(min + static_cast<int64_t>(draw % span));
}

float RandomGenerator::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes both 0 and 1 reachable.
    return static_cast<float>(_engine() >> 8) / static_cast<float>((1u << 24) - 1);
}

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }
