#include "engine/net/protocol/NetMessage.h"

#include <cmath>
#include <cstring>

#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"

namespace {

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : _out(out) {}
    void U8(uint8_t v) { _out.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void V3(Vec3 v) { F32(v.x), F32(v.y), F32(v.z); }
    void Q(Quaternion q) { F32(q.x), F32(q.y), F32(q.z), F32(q.w); }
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

private:
    // The wire is little-endian, as every machine we build for is.
    void Raw(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        _out.insert(_out.end(), b, b + n);
    }
    std::vector<uint8_t>& _out;
};

bool ValidUtf8(const uint8_t* s, size_t n) {
    for (size_t i = 0; i < n;) {
        uint8_t c = s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : _p(bytes.data()), _left(bytes.size()) {}
    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    bool AtEnd() const { return _left == 0; }
    size_t left() const { return _left; }

    uint8_t U8(const char* what) {
        uint8_t v = 0;
        Raw(&v, 1, what);
        return v;
    }
    bool Bool(const char* what) {
        uint8_t v = U8(what);
        if (v > 1) Fail(fmt::format("{} is {}, not 0 or 1", what, v));
        return v == 1;
    }
    uint16_t U16(const char* what) {
        uint16_t v = 0;
        Raw(&v, 2, what);
        return v;
    }
    uint32_t U32(const char* what) {
        uint32_t v = 0;
        Raw(&v, 4, what);
        return v;
    }
    int32_t I32(const char* what) {
        int32_t v = 0;
        Raw(&v, 4, what);
        return v;
    }
    float F32(const char* what) {
        float v = 0;
        Raw(&v, 4, what);
        if (!std::isfinite(v)) {
            Fail(fmt::format("{} is not a finite number", what));
            return 0;
        }
        return v;
    }
    Vec3 V3(const char* what) {
        Vec3 v;
        v.x = F32(what), v.y = F32(what), v.z = F32(what);
        return v;
    }
    Quaternion Q(const char* what) {
        Quaternion q;
        q.x = F32(what), q.y = F32(what), q.z = F32(what), q.w = F32(what);
        return q;
    }
    // The next n bytes as they are.
    std::span<const uint8_t> Bytes(size_t n, const char* what) {
        if (failed()) return {};
        if (n > _left) {
            Fail(fmt::format("{} says {} bytes but only {} are left", what, n, _left));
            return {};
        }
        std::span<const uint8_t> bytes(_p, n);
        _p += n, _left -= n;
        return bytes;
    }
    std::string Str(const char* what) {
        size_t n = U8(what);
        if (failed()) return {};
        if (n > _left) {
            Fail(fmt::format("{} says {} bytes but only {} are left", what, n, _left));
            return {};
        }
        if (!ValidUtf8(_p, n)) {
            Fail(fmt::format("{} is not UTF-8", what));
            return {};
        }
        std::string s(reinterpret_cast<const char*>(_p), n);
        _p += n, _left -= n;
        return s;
    }
    NetValue Value() {
        uint8_t kind = U8("value kind");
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
    std::vector<NetValue> Values() {
        size_t n = U8("value count");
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
        for (size_t i = 0; i < n && !failed(); ++i) values.push_back(Value());
        return values;
    }
    void Fail(std::string error) {
        if (_error.empty()) _error = std::move(error);
        _left = 0;
    }

private:
    void Raw(void* out, size_t n, const char* what) {
        if (failed()) return;
        if (_left < n) {
            Fail(fmt::format("the message ends inside {}", what));
            return;
        }
        std::memcpy(out, _p, n);
        _p += n, _left -= n;
    }
    const uint8_t* _p;
    size_t _left;
    std::string _error;
};

uint8_t Flags(bool open, bool visible, bool placed = false, bool joinFirst = false) {
    return static_cast<uint8_t>((open ? 1 : 0) | (visible ? 2 : 0) | (placed ? 4 : 0) | (joinFirst ? 8 : 0));
}

}  // namespace

bool NetMessage::IsRelayed(MessageType type) {
    return static_cast<uint8_t>(type) >= static_cast<uint8_t>(MessageType::RoomFlags) &&
           static_cast<uint8_t>(type) <= static_cast<uint8_t>(MessageType::State);
}

void NetMessage::AppendToStates(std::vector<uint8_t>& states, std::span<const uint8_t> state) {
    if (states.empty()) states = {static_cast<uint8_t>(MessageType::States), 0};
    ++states[1];
    Writer w(states);
    w.U16(static_cast<uint16_t>(state.size()));
    states.insert(states.end(), state.begin(), state.end());
}

std::vector<uint8_t> NetMessage::Encode() const {
    std::vector<uint8_t> out;
    out.reserve(32);
    EncodeTo(out);
    return out;
}

void NetMessage::EncodeTo(std::vector<uint8_t>& out) const {
    if (type == MessageType::States) {
        // Built as the server builds it, one update at a time.
        std::vector<uint8_t> batch{static_cast<uint8_t>(MessageType::States), 0}, state;
        for (size_t i = 0; i < states.size() && i < kMaxStatesCount; ++i) {
            state.clear();
            states[i].EncodeTo(state);
            AppendToStates(batch, state);
        }
        out.insert(out.end(), batch.begin(), batch.end());
        return;
    }
    Writer w(out);
    w.U8(static_cast<uint8_t>(type));
    if (IsRelayed(type)) w.I32(actor);
    switch (type) {
        case MessageType::Hello:
            w.U16(protocol);
            w.Str(text2);
            w.Str(text);
            break;
        case MessageType::CreateRoom:
            w.U8(maxPlayers);
            w.U8(Flags(open, visible, placed, joinFirst));
            break;
        case MessageType::RoomFlags:
            w.U8(maxPlayers);
            w.U8(Flags(open, visible));
            break;
        case MessageType::Redirect:
            w.Str(text);
            w.Str(text2);
            w.U32(sequence);
            break;
        case MessageType::JoinNamed:
            w.Str(text);
            w.U32(sequence);
            break;
        case MessageType::JoinRandom:
        case MessageType::LeaveRoom:
        case MessageType::Welcome:
        case MessageType::LeftRoom: break;
        case MessageType::JoinFailed:
        case MessageType::Rename: w.Str(text); break;
        case MessageType::Joined:
            w.Str(text);
            w.U8(maxPlayers);
            w.U8(Flags(open, visible));
            w.I32(actor);
            w.I32(master);
            w.Str(text2);
            w.U8(static_cast<uint8_t>(std::min<size_t>(people.size(), 255)));
            for (size_t i = 0; i < people.size() && i < 255; ++i) {
                w.I32(people[i].actor);
                w.Str(people[i].nickName);
            }
            break;
        case MessageType::PersonEntered:
            w.I32(actor);
            w.Str(text);
            break;
        case MessageType::PersonLeft:
        case MessageType::MasterSwitched: w.I32(actor); break;
        case MessageType::Goodbye:
            w.U8(static_cast<uint8_t>(reason));
            w.Str(text);
            break;
        case MessageType::LoadLevel: w.Str(text); break;
        case MessageType::Instantiate:
            w.I32(viewId);
            w.Str(text);
            w.V3(position);
            w.Q(rotation);
            break;
        case MessageType::Destroy: w.I32(viewId); break;
        case MessageType::Rpc:
            w.I32(viewId);
            w.U8(static_cast<uint8_t>(target));
            w.Str(text);
            w.Values(values);
            break;
        case MessageType::State:
            w.U32(sequence);
            w.F32(time);
            w.U8(static_cast<uint8_t>(std::min<size_t>(views.size(), 255)));
            for (size_t i = 0; i < views.size() && i < 255; ++i) {
                w.I32(views[i].viewId);
                w.Values(views[i].values);
            }
            break;
        case MessageType::States: break;  // above
    }
}

DecodeResult DecodeMessage(std::span<const uint8_t> bytes, size_t maxBytes) {
    DecodeResult result;
    if (bytes.size() > maxBytes) {
        result.reason = DropReason::Oversize;
        result.error = fmt::format("{} bytes, over the limit of {}", bytes.size(), maxBytes);
        return result;
    }
    if (bytes.empty()) {
        result.reason = DropReason::Malformed;
        result.error = "an empty message";
        return result;
    }
    uint8_t typeByte = bytes[0];
    if (typeByte < kFirstMessageType || typeByte > kLastMessageType) {
        result.reason = DropReason::UnknownType;
        result.error = fmt::format("message type {} is unknown", typeByte);
        return result;
    }
    Reader r(bytes.subspan(1));
    NetMessage m;
    m.type = static_cast<MessageType>(typeByte);
    if (NetMessage::IsRelayed(m.type)) m.actor = r.I32("sender");
    auto flags = [&](uint8_t known) {
        uint8_t f = r.U8("flags");
        if ((f & ~known) != 0) r.Fail(fmt::format("room flags {} has unknown bits", f));
        m.open = (f & 1) != 0;
        m.visible = (f & 2) != 0;
        m.placed = (f & 4) != 0;
        m.joinFirst = (f & 8) != 0;
    };
    switch (m.type) {
        case MessageType::Hello:
            m.protocol = r.U16("protocol");
            m.text2 = r.Str("game version");
            m.text = r.Str("nickname");
            break;
        case MessageType::CreateRoom:
            m.maxPlayers = r.U8("maximum");
            flags(15);
            break;
        case MessageType::RoomFlags:
            m.maxPlayers = r.U8("maximum");
            flags(3);
            break;
        case MessageType::Redirect:
            m.text = r.Str("server address");
            m.text2 = r.Str("room name");
            m.sequence = r.U32("ticket");
            break;
        case MessageType::JoinNamed:
            m.text = r.Str("room name");
            m.sequence = r.U32("ticket");
            break;
        case MessageType::JoinRandom:
        case MessageType::LeaveRoom:
        case MessageType::Welcome:
        case MessageType::LeftRoom: break;
        case MessageType::JoinFailed: m.text = r.Str("failure text"); break;
        case MessageType::Rename: m.text = r.Str("nickname"); break;
        case MessageType::Joined: {
            m.text = r.Str("room name");
            m.maxPlayers = r.U8("maximum");
            flags(3);
            m.actor = r.I32("actor");
            m.master = r.I32("master");
            m.text2 = r.Str("level");
            size_t n = r.U8("people");
            if (n * 5 > r.left()) r.Fail(fmt::format("{} people cannot fit in {} bytes", n, r.left()));
            for (size_t i = 0; i < n && !r.failed(); ++i) {
                NetPerson p;
                p.actor = r.I32("person's actor");
                p.nickName = r.Str("person's nickname");
                m.people.push_back(std::move(p));
            }
            break;
        }
        case MessageType::PersonEntered:
            m.actor = r.I32("actor");
            m.text = r.Str("nickname");
            break;
        case MessageType::PersonLeft:
        case MessageType::MasterSwitched: m.actor = r.I32("actor"); break;
        case MessageType::Goodbye: {
            uint8_t code = r.U8("reason");
            m.reason = DropReasonFromCode(code).value_or(DropReason::None);
            m.text = r.Str("text");
            break;
        }
        case MessageType::LoadLevel: m.text = r.Str("scene"); break;
        case MessageType::Instantiate:
            m.viewId = r.I32("view id");
            m.text = r.Str("template");
            m.position = r.V3("position");
            m.rotation = r.Q("rotation");
            break;
        case MessageType::Destroy: m.viewId = r.I32("view id"); break;
        case MessageType::Rpc: {
            m.viewId = r.I32("view id");
            uint8_t target = r.U8("target");
            if (target > static_cast<uint8_t>(RpcTarget::AllViaServer))
                r.Fail(fmt::format("procedure target {} is unknown", target));
            m.target = static_cast<RpcTarget>(target);
            m.text = r.Str("procedure");
            m.values = r.Values();
            break;
        }
        case MessageType::State: {
            m.sequence = r.U32("sequence");
            m.time = r.F32("time");
            size_t n = r.U8("view count");
            if (n * 5 > r.left()) r.Fail(fmt::format("{} views cannot fit in {} bytes", n, r.left()));
            for (size_t i = 0; i < n && !r.failed(); ++i) {
                NetViewState v;
                v.viewId = r.I32("view id");
                v.values = r.Values();
                m.views.push_back(std::move(v));
            }
            break;
        }
        case MessageType::States: {
            size_t n = r.U8("update count");
            if (n * 3 > r.left()) r.Fail(fmt::format("{} updates cannot fit in {} bytes", n, r.left()));
            for (size_t i = 0; i < n && !r.failed(); ++i) {
                std::span<const uint8_t> update = r.Bytes(r.U16("update length"), "update length");
                if (r.failed()) break;
                // Looked at before it is read, so a States message cannot hold another.
                if (update.empty() || update[0] != static_cast<uint8_t>(MessageType::State)) {
                    r.Fail(fmt::format("update {} is not a state", i + 1));
                    break;
                }
                DecodeResult state = DecodeMessage(update, maxBytes);
                if (!state.message) r.Fail(fmt::format("update {}: {}", i + 1, state.error));
                else m.states.push_back(std::move(*state.message));
            }
            break;
        }
    }
    if (!r.failed() && !r.AtEnd()) r.Fail(fmt::format("{} bytes left over after the message", r.left()));
    if (r.failed()) {
        result.reason = DropReason::Malformed;
        result.error = r.error();
        return result;
    }
    result.message = std::move(m);
    return result;
}
