#include "engine/core/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

std::vector<int> Draws(uint64_t seed) {
    RandomGenerator random(seed);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(random.Range(0, 1 << 30));
    return draws;
}

TEST(RandomGenerator, EveryBitOfTheSeedCountsAndSmallSeedsKeepTheirSequences) {
    // Seeds that once folded into one another (the high half used to be xored into the low one).
    const uint64_t seeds[] = {
        0, 1, (uint64_t{1} << 32), (uint64_t{1} << 32) | 1, UINT64_MAX, UINT64_MAX - 1, uint64_t{0xFFFFFFFF}};
    std::set<std::vector<int>> sequences;
    for (uint64_t seed : seeds) sequences.insert(Draws(seed));
    EXPECT_EQ(sequences.size(), std::size(seeds));

    RandomGenerator random(41);
    std::mt19937 engine(41);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(random.Range(0, 1 << 30), static_cast<int>(engine() % (1u << 30)));
}

}  // namespace
