#pragma once

// The current host's random sequence.
class Random {
public:
    static int Range(int min, int max);        // [min, max)
    static float Range(float min, float max);  // [min, max]
    static float value();                      // [0, 1]
    static void InitState(int seed);
};
