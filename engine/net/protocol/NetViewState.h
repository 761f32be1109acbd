#pragma once

#include <cstdint>
#include <vector>

#include "engine/net/protocol/NetValue.h"

// One view's update inside a State message.
struct NetViewState {
    int32_t viewId = 0;
    std::vector<NetValue> values;
    friend bool operator==(const NetViewState&, const NetViewState&) = default;
};
