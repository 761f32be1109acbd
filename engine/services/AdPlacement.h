#pragma once

#include <string>

// Where an advert was shown and, for a rewarded video, what it rewards.
struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};
