/*
 * Turns the held movement keys of a frame into a stick value.
 */
#include "engine/input/InputFrame.h"

#include <cmath>

std::optional<Vec2> InputFrame::KeysStick() const {
    auto held = [&](KeyCode a, KeyCode b) {
        return keys.test(static_cast<size_t>(a)) || keys.test(static_cast<size_t>(b));
    };
    const Vec2 stick{(held(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) -
                         (held(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f),
                     (held(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f) -
                         (held(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f)};
    // Opposite keys cancel, so A with D alone also gives none.
    if (stick.x == 0 && stick.y == 0) return std::nullopt;
    // The length is at least 1 here; W with D gives (1, 1) / 1.414, about (0.71, 0.71).
    return stick / std::sqrt(stick.x * stick.x + stick.y * stick.y);
}
