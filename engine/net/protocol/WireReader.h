#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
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
    bool AtEnd() const { return _left == 0; }
    size_t left() const { return _left; }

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
    std::vector<NetValue> Values();
    // Room flags with only the `known` bits allowed.
    void Flags(uint8_t known, bool& open, bool& visible, bool* placed = nullptr, bool* joinFirst = nullptr);
    // A count byte (read as `what`), refused at once when the rest cannot hold that many `items` of at least minBytes
    // each.
    size_t Count(const char* what, const char* items, size_t minBytes);
    // A counted list as WireWriter::List writes it: the count read as Count reads it, then `each`
    // reads one item, until the count or the first failure.
    template <typename T, typename Fn>
    void List(std::vector<T>& items, const char* what, const char* item, size_t minBytes, Fn&& each) {
        const size_t n = Count(what, item, minBytes);
        items.reserve(items.size() + n);
        for (size_t i = 0; i < n && !failed(); ++i) items.push_back(each());
    }
    void Fail(std::string error);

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
    float NotFinite(const char* what);
    const uint8_t* _p;
    size_t _left;
    std::string _error;
};
