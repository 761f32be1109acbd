#pragma once

#include <cstddef>
#include <cstdint>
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

    uint8_t U8(const char* what);
    bool Bool(const char* what);
    uint16_t U16(const char* what);
    uint32_t U32(const char* what);
    int32_t I32(const char* what);
    float F32(const char* what);
    Vec3 V3(const char* what);
    Quaternion Q(const char* what);
    std::string Str(const char* what);
    // The next n bytes as they are.
    std::span<const uint8_t> Bytes(size_t n, const char* what);
    NetValue Value();
    std::vector<NetValue> Values();
    // Room flags with only the `known` bits allowed.
    void Flags(uint8_t known, bool& open, bool& visible, bool* placed = nullptr, bool* joinFirst = nullptr);
    // A count byte (read as `what`), refused at once when the rest cannot hold that many `items` of at least minBytes each.
    size_t Count(const char* what, const char* items, size_t minBytes);
    void Fail(std::string error);

private:
    void Raw(void* out, size_t n, const char* what);
    const uint8_t* _p;
    size_t _left;
    std::string _error;
};
