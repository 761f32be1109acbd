#pragma once

#include <cstdint>
#include <random>

// A host's seeded random sequence. The mappings to ranges are our own, so a seed gives the same
// sequence whatever standard library the game is built with.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0) { SetSeed(seed); }
    // Every bit of the seed counts: seeds below 2^32 seed the engine directly (so their sequences
    // stay as they were), larger ones through both of their halves.
    void SetSeed(uint64_t seed);

    // Uniform in [min, max); min when the range is empty.
    int Range(int min, int max);
    // Uniform in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform in [0, 1].
    float Value();

private:
    std::mt19937 _engine;
};
