#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// The standard easing curves. Each maps a fraction of a tween's time in [0, 1] to a fraction of
// its change; all give 0 at 0 and 1 at 1, and Back and Elastic overshoot in between.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

float EaseValue(Ease ease, float t);

// Every curve with the name content uses for it, in enumeration order.
const std::vector<std::pair<const char*, Ease>>& EaseNames();
