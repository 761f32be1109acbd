#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/net/protocol/NetValue.h"

// Reads a message's fields, never trusting a length or a count: every read is checked against
// what is left, strings must be UTF-8 and floats finite. The first failure is kept (naming what
// was being read) and every later read returns a default.
class WireReader {
public:
    explicit WireReader(std::span<const uint8_t> bytes) : _p(bytes.data()), _left(bytes.size()) {}
    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }

    // The fixed-size reads are inline: a state update is mostly these.
    uint8_t U8(const char* what) { return Read<uint8_t>(what); }
    bool Bool(const char* what);
    uint16_t U16(const char* what) { return Read<uint16_t>(what); }
    uint32_t U32(const char* what) { return Read<uint32_t>(what); }
    int32_t I32(const char* what) { return Read<int32_t>(what); }
    float F32(const char* what) {
        const float v = Read<float>(what);
        if (!std::isfinite(v)) return NotFinite(what);
        return v;
    }
    Vec3 V3(const char* what);
    Quaternion Q(const char* what);
    std::string Str(const char* what);
    // The next n bytes as they are.
    std::span<const uint8_t> Bytes(size_t n, const char* what);
    NetValue Value();
    // A count (read as `what`) and that many values.
    std::vector<NetValue> Values(const char* what);
    // A count byte (read as `what`), refused at once when the rest cannot hold that many `items` of at least minBytes
    // each.
    size_t Count(const char* what, const char* items, size_t minBytes);

    // One field of a message, as its Fields list names it (see NetMessage.h).
    void Field(uint8_t& v, const char* what) { v = U8(what); }
    void Field(uint16_t& v, const char* what) { v = U16(what); }
    void Field(uint32_t& v, const char* what) { v = U32(what); }
    void Field(int32_t& v, const char* what) { v = I32(what); }
    void Field(float& v, const char* what) { v = F32(what); }
    void Field(Vec3& v, const char* what) { v = V3(what); }
    void Field(Quaternion& q, const char* what) { q = Q(what); }
    void Field(std::string& s, const char* what) { s = Str(what); }
    void Field(std::vector<NetValue>& values, const char* what) { values = Values(what); }
    template <size_t N>
    void Field(std::array<uint32_t, N>& words, const char* what) {
        for (uint32_t& word : words) word = U32(what);
    }
    // An enum's one-byte code, below count. A code past them fails the read, or, given
    // `unknown`, reads as that (where a newer peer's code is harmless).
    template <typename E>
    void Code(E& e, const char* what, uint32_t count, std::optional<std::type_identity_t<E>> unknown = std::nullopt) {
        const uint8_t code = U8(what);
        if (code < count) e = static_cast<E>(code);
        else if (unknown) e = *unknown;
        else UnknownCode(what, code);
    }
    // Room flags, one bit each from the lowest; a bit past them fails the read.
    template <std::same_as<bool>... B>
    void Flags(B&... bits) {
        const uint8_t flags = U8("flags");
        if ((flags >> sizeof...(B)) != 0) UnknownFlags(flags);
        unsigned bit = 0;
        ((bits = ((flags >> bit++) & 1) != 0), ...);
    }
    // A counted list as WireWriter::List writes it: the count read as Count reads it (each item
    // takes at least T::kMinBytes), then the items by their own Fields, until the count or the
    // first failure.
    template <typename T>
    void List(std::vector<T>& items, const char* what, const char* item) {
        const size_t n = Count(what, item, T::kMinBytes);
        items.reserve(items.size() + n);
        for (size_t i = 0; i < n && !failed(); ++i) {
            T one;
            T::Fields(one, *this);
            items.push_back(std::move(one));
        }
    }
    void Fail(std::string error);
    // The message ends here: bytes left over fail it.
    void End();

private:
    // The wire is little-endian, as every machine we build for is.
    template <typename T>
    T Read(const char* what) {
        T v{};
        if (_left < sizeof(T)) {
            EndsInside(what);
            return v;
        }
        std::memcpy(&v, _p, sizeof(T));
        _p += sizeof(T), _left -= sizeof(T);
        return v;
    }
    void EndsInside(const char* what);
    void UnknownCode(const char* what, uint8_t code);
    void UnknownFlags(uint8_t flags);
    float NotFinite(const char* what);
    const uint8_t* _p;
    size_t _left;
    std::string _error;
};
