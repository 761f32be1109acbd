#include "engine/net/protocol/ServerMessages.h"

#include <fmt/core.h>

#include "engine/net/protocol/NetMessage.h"
#include "engine/net/protocol/WireReader.h"
#include "engine/net/protocol/WireWriter.h"

namespace Msg {

void RoomEnded::Encode(WireWriter& w) const { w.Str(text); }

void RoomEnded::Decode(WireReader& r) { text = r.Str("text"); }

void JoinFailed::Encode(WireWriter& w) const { w.Str(why); }

void JoinFailed::Decode(WireReader& r) { why = r.Str("failure text"); }

void Joined::Encode(WireWriter& w) const {
    w.Str(room);
    w.U8(maxPlayers);
    w.Flags(open, visible);
    w.I32(actor);
    w.I32(master);
    w.Str(level);
    w.List(people, [&w](const NetPerson& p) {
        w.I32(p.actor);
        w.Str(p.nickName);
    });
}

void Joined::Decode(WireReader& r) {
    room = r.Str("room name");
    maxPlayers = r.U8("maximum");
    r.Flags(3, open, visible);
    actor = r.I32("actor");
    master = r.I32("master");
    level = r.Str("level");
    r.List(people, "people", "people", 5, [&r] {
        NetPerson p;
        p.actor = r.I32("person's actor");
        p.nickName = r.Str("person's nickname");
        return p;
    });
}

void PersonEntered::Encode(WireWriter& w) const {
    w.I32(actor);
    w.Str(nickName);
}

void PersonEntered::Decode(WireReader& r) {
    actor = r.I32("actor");
    nickName = r.Str("nickname");
}

void PersonLeft::Encode(WireWriter& w) const { w.I32(actor); }

void PersonLeft::Decode(WireReader& r) { actor = r.I32("actor"); }

void MasterSwitched::Encode(WireWriter& w) const { w.I32(actor); }

void MasterSwitched::Decode(WireReader& r) { actor = r.I32("actor"); }

void Goodbye::Encode(WireWriter& w) const {
    w.U8(static_cast<uint8_t>(reason));
    w.Str(text);
}

void Goodbye::Decode(WireReader& r) {
    // A reason this build does not know is still a goodbye.
    reason = DropReasonFromCode(r.U8("reason")).value_or(DropReason::None);
    text = r.Str("text");
}

void Redirect::Encode(WireWriter& w) const {
    w.Str(server);
    w.Str(room);
    w.U32(ticket);
}

void Redirect::Decode(WireReader& r) {
    server = r.Str("server address");
    room = r.Str("room name");
    ticket = r.U32("ticket");
}

void States::Append(std::vector<uint8_t>& batch, std::span<const uint8_t> state) {
    if (batch.empty()) batch = {static_cast<uint8_t>(MessageType::States), 0};
    ++batch[1];
    WireWriter w(batch);
    w.U16(static_cast<uint16_t>(state.size()));
    w.Bytes(state);
}

void States::Encode(WireWriter& w) const {
    // Built as the server builds it, one update at a time, after the type byte already written.
    std::vector<uint8_t> batch{static_cast<uint8_t>(kType), 0}, state;
    for (size_t i = 0; i < states.size() && i < kMaxCount; ++i) {
        state.clear();
        EncodeMessage(states[i], state);
        Append(batch, state);
    }
    w.Bytes(std::span(batch).subspan(1));
}

void States::Decode(WireReader& r) {
    const size_t n = r.Count("update count", "updates", 3);
    for (size_t i = 0; i < n && !r.failed(); ++i) {
        std::span<const uint8_t> update = r.Bytes(r.U16("update length"), "update length");
        if (r.failed()) break;
        // Looked at before it is read, so a States message cannot hold another.
        if (update.empty() || update[0] != static_cast<uint8_t>(MessageType::State)) {
            r.Fail(fmt::format("update {} is not a state", i + 1));
            break;
        }
        WireReader inner(update.subspan(1));
        State state;
        state.Decode(inner);
        if (!inner.failed() && !inner.AtEnd())
            inner.Fail(fmt::format("{} bytes left over after the message", inner.left()));
        if (inner.failed()) r.Fail(fmt::format("update {}: {}", i + 1, inner.error()));
        else states.push_back(std::move(state));
    }
}

}  // namespace Msg
