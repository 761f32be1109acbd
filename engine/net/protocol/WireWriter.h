#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetValue.h"

// Appends a message's fields to its bytes: little-endian numbers, strings as a length byte and
// their bytes (cut to kMaxStringBytes), lists as a count byte (cut to 255).
class WireWriter {
public:
    explicit WireWriter(std::vector<uint8_t>& out) : _out(out) {}
    void U8(uint8_t v) { _out.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void V3(Vec3 v) { F32(v.x), F32(v.y), F32(v.z); }
    void Q(Quaternion q) { F32(q.x), F32(q.y), F32(q.z), F32(q.w); }
    void Bytes(std::span<const uint8_t> bytes) { _out.insert(_out.end(), bytes.begin(), bytes.end()); }
    void Str(const std::string& s) {
        size_t n = std::min(s.size(), NetLimits::kMaxStringBytes);
        U8(static_cast<uint8_t>(n));
        _out.insert(_out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void Value(const NetValue& v) {
        U8(static_cast<uint8_t>(v.index()));
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, bool>) U8(x ? 1 : 0);
                else if constexpr (std::is_same_v<T, int32_t>) I32(x);
                else if constexpr (std::is_same_v<T, float>) F32(x);
                else if constexpr (std::is_same_v<T, Vec3>) V3(x);
                else if constexpr (std::is_same_v<T, Quaternion>) Q(x);
                else Str(x);
            },
            v);
    }
    void Values(const std::vector<NetValue>& values) {
        size_t n = std::min(values.size(), NetLimits::kMaxValues);
        U8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) Value(values[i]);
    }
    // One field of a message, as its Fields list names it (see NetMessage.h); the name is for
    // the reader's errors.
    void Field(uint8_t v, const char*) { U8(v); }
    void Field(uint16_t v, const char*) { U16(v); }
    void Field(uint32_t v, const char*) { U32(v); }
    void Field(int32_t v, const char*) { I32(v); }
    void Field(float v, const char*) { F32(v); }
    void Field(Vec3 v, const char*) { V3(v); }
    void Field(Quaternion q, const char*) { Q(q); }
    void Field(const std::string& s, const char*) { Str(s); }
    void Field(const std::vector<NetValue>& values, const char*) { Values(values); }
    template <size_t N>
    void Field(const std::array<uint32_t, N>& words, const char*) {
        for (uint32_t word : words) U32(word);
    }
    // An enum as its one-byte code.
    template <typename E>
    void Code(E e, const char*, uint32_t, std::optional<std::type_identity_t<E>> = std::nullopt) {
        U8(static_cast<uint8_t>(e));
    }
    // Room flags, one bit each from the lowest.
    template <std::same_as<bool>... B>
    void Flags(B... bits) {
        unsigned flags = 0, bit = 0;
        ((flags |= (bits ? 1u : 0u) << bit++), ...);
        U8(static_cast<uint8_t>(flags));
    }
    // A count byte and at most 255 of the items, each as its own Fields list them.
    template <typename T>
    void List(const std::vector<T>& items, const char*, const char*) {
        const size_t n = std::min<size_t>(items.size(), 255);
        U8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) T::Fields(items[i], *this);
    }

private:
    // The wire is little-endian, as every machine we build for is.
    void Raw(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        _out.insert(_out.end(), b, b + n);
    }
    std::vector<uint8_t>& _out;
};
