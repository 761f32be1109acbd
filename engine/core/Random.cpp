/*
 * Forwards to the current host's generator, so int and float draws advance one shared sequence.
 */
#include "engine/core/Random.h"

#include "engine/core/Host.h"

int Random::Range(int min, int max) { return Host::Current().random().Range(min, max); }
float Random::Range(float min, float max) { return Host::Current().random().Range(min, max); }
float Random::value() { return Host::Current().random().Value(); }
// -1 becomes 4294967295, staying within 32 bits.
void Random::InitState(int seed) { Host::Current().random().SetSeed(static_cast<uint32_t>(seed)); }
