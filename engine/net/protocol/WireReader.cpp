/*
 * Checks and decodes the fields of one message from a span of bytes it does not own. Each read
 * advances _p and shrinks _left together, after testing that enough bytes remain. The first
 * failure stores its text and sets _left to zero, so callers can read a whole message in sequence
 * and test failed() once at the end. End then catches bytes that no field claimed.
 */
#include "engine/net/protocol/WireReader.h"

#include <cmath>
#include <cstring>

#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"

namespace {

bool ValidUtf8(const uint8_t* s, size_t n) {
    for (size_t i = 0; i < n;) {
        uint8_t c = s[i];
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C1 81 decode to 0x41 with len 2, below minimum[2] = 0x80, so they are refused.
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace

void WireReader::EndsInside(const char* what) {
    // A failed reader has nothing left, so a read after a failure lands here and keeps the first error.
    if (!failed()) Fail(fmt::format("the message ends inside {}", what));
}

void WireReader::UnknownCode(const char* what, uint8_t code) { Fail(fmt::format("{} {} is unknown", what, code)); }

void WireReader::UnknownFlags(uint8_t flags) { Fail(fmt::format("room flags {} has unknown bits", flags)); }

float WireReader::NotFinite(const char* what) {
    Fail(fmt::format("{} is not a finite number", what));
    return 0;
}

// The text must not be empty, since failed() is judged by _error alone. Zeroing _left sends later
// fixed-size reads to EndsInside.
void WireReader::Fail(std::string error) {
    if (_error.empty()) _error = std::move(error);
    _left = 0;
}

void WireReader::End() {
    if (!failed() && _left != 0) Fail(fmt::format("{} bytes left over after the message", _left));
}

bool WireReader::Bool(const char* what) {
    uint8_t v = U8(what);
    // After a failed read v is 0, so this adds no second error and the result is false.
    if (v > 1) Fail(fmt::format("{} is {}, not 0 or 1", what, v));
    return v == 1;
}

Vec3 WireReader::V3(const char* what) {
    Vec3 v;
    // The comma operator runs left to right, which keeps the wire order x, y, z.
    v.x = F32(what), v.y = F32(what), v.z = F32(what);
    return v;
}

Quaternion WireReader::Q(const char* what) {
    Quaternion q;
    q.x = F32(what), q.y = F32(what), q.z = F32(what), q.w = F32(what);
    return q;
}

std::span<const uint8_t> WireReader::Bytes(size_t n, const char* what) {
    if (failed()) return {};
    if (n > _left) {
        Fail(fmt::format("{} says {} bytes but only {} are left", what, n, _left));
        return {};
    }
    // The span points into the message's own buffer and lasts only as long as that does.
    std::span<const uint8_t> bytes(_p, n);
    _p += n, _left -= n;
    return bytes;
}

std::string WireReader::Str(const char* what) {
    size_t n = U8(what);
    if (failed()) return {};
    if (n > _left) {
        Fail(fmt::format("{} says {} bytes but only {} are left", what, n, _left));
        return {};
    }
    // Checked before the copy, so text that is not UTF-8 never reaches the caller.
    if (!ValidUtf8(_p, n)) {
        Fail(fmt::format("{} is not UTF-8", what));
        return {};
    }
    std::string s(reinterpret_cast<const char*>(_p), n);
    _p += n, _left -= n;
    return s;
}

NetValue WireReader::Value() {
    uint8_t kind = U8("value kind");
    // The kinds are the indexes of NetValue's alternatives, as WireWriter::Value writes them, so
    // reordering the variant means changing these cases too.
    switch (kind) {
        case 0: return Bool("bool value");
        case 1: return I32("int value");
        case 2: return F32("float value");
        case 3: return V3("vector value");
        case 4: return Q("rotation value");
        case 5: return Str("string value");
        default:
            if (!failed()) Fail(fmt::format("value kind {} is unknown", kind));
            return false;
    }
}

std::vector<NetValue> WireReader::Values(const char* what) {
    size_t n = U8(what);
    std::vector<NetValue> values;
    if (n > NetLimits::kMaxValues) {
        Fail(fmt::format("{} values, over the limit of {}", n, NetLimits::kMaxValues));
        return values;
    }
    // Each value takes at least two bytes, so a count the rest cannot hold is refused at once.
    if (n * 2 > _left) {
        Fail(fmt::format("{} values cannot fit in {} bytes", n, _left));
        return values;
    }
    values.reserve(n);
    // The value that fails is still pushed, as a default, so the list counts only if failed() is
    // false.
    for (size_t i = 0; i < n && !failed(); ++i) values.push_back(Value());
    return values;
}

size_t WireReader::Count(const char* what, const char* items, size_t minBytes) {
    size_t n = U8(what);
    // Four items of at least 3 bytes need 12; with 11 left the read fails and the caller gets 0,
    // so its loop does not run.
    if (n * minBytes > _left) Fail(fmt::format("{} {} cannot fit in {} bytes", n, items, _left));
    return failed() ? 0 : n;
}
