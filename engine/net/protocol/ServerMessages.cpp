#include "engine/net/protocol/ServerMessages.h"

#include <fmt/core.h>

#include "engine/net/protocol/NetMessage.h"
#include "engine/net/protocol/WireReader.h"
#include "engine/net/protocol/WireWriter.h"

namespace Msg {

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
        State::Fields(state, inner);
        inner.End();
        if (inner.failed()) r.Fail(fmt::format("update {}: {}", i + 1, inner.error()));
        else states.push_back(std::move(state));
    }
}

}  // namespace Msg
