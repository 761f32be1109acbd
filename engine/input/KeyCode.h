#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The keys the game and its tools read. Mouse buttons count as keys, as the window reports them
// the same way.
enum class KeyCode : uint8_t {
    None,
    Backspace,
    Tab,
    Return,
    KeypadEnter,
    Escape,
    Space,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow,
    DownArrow,
    RightArrow,
    LeftArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};

constexpr size_t KeyCodeCount = static_cast<size_t>(KeyCode::Count);

// "Space", "LeftArrow", "A" …: the enum's own spelling, for logs and tool output.
std::string_view KeyCodeName(KeyCode key);
