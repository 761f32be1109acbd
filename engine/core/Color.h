/*
 * Holds a colour as four floats and does its arithmetic, blending and hex parsing in constexpr
 * functions, so colours can be compile-time constants. The operators work channel by channel,
 * alpha included, and clamp nothing, so scaling can push a channel outside [0, 1]. FromHex reads
 * digit pairs through HexDigit, and a single bad digit fails the whole text.
 */
#pragma once

#include <optional>
#include <string_view>

// A linear RGBA colour with channels in [0, 1].
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA = 1) : r(inR), g(inG), b(inB), a(inA) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 1, 0, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    friend constexpr Color operator*(float s, Color c) { return c * s; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color& o) const = default;

    // t is clamped to [0, 1].
    static constexpr Color Lerp(Color from, Color to, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    // "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case; nullopt for anything else.
    static constexpr std::optional<Color> FromHex(std::string_view text) {
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
        // Alpha starts at 1 because the seven-character form has no fourth pair to overwrite it.
        float channels[4] = {0, 0, 0, 1};
        // i counts the pairs after the '#': seven characters give i = 0 to 2, nine give 0 to 3, so
        // channels is never overrun.
        for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            int hi = HexDigit(text[1 + i * 2]);
            int lo = HexDigit(text[2 + i * 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // For example "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
            channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }

private:
    static constexpr int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
};
