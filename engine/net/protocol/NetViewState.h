#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/protocol/NetValue.h"

// One view's update inside a State message.
struct NetViewState {
    int32_t viewId = 0;
    std::vector<NetValue> values;
    friend bool operator==(const NetViewState&, const NetViewState&) = default;

    static constexpr size_t kMinBytes = 5;  // an id and no values
    static void Fields(auto& v, auto& f) {
        f.Field(v.viewId, "view id");
        f.Field(v.values, "value count");
    }
};
