#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    // A count byte and at most 255 of the items, each written by `each`.
    template <typename T, typename Fn>
    void List(const std::vector<T>& items, Fn&& each) {
        const size_t n = std::min<size_t>(items.size(), 255);
        U8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) each(items[i]);
    }
    // Room flags: open, visible and (a create only) placed and join-first, one bit each.
    void Flags(bool open, bool visible, bool placed = false, bool joinFirst = false) {
        U8(static_cast<uint8_t>((open ? 1 : 0) | (visible ? 2 : 0) | (placed ? 4 : 0) | (joinFirst ? 8 : 0)));
    }

private:
    // The wire is little-endian, as every machine we build for is.
    void Raw(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        _out.insert(_out.end(), b, b + n);
    }
    std::vector<uint8_t>& _out;
};
