#include "engine/net/transport/StateCoalescer.h"

#include <cstring>

#include "engine/net/protocol/MessageType.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/ServerMessages.h"

namespace {
// A State message: type, sender (4), sequence (4), time (4), view count, then each view's id (4)
// and values. A sender splits its views over several updates only where one would be too large,
// always in the same order, so its sender and first view name one stream of updates.
constexpr size_t kSenderAt = 1, kViewCountAt = 13, kFirstViewAt = 14;

uint64_t KeyOf(std::span<const uint8_t> state) {
    uint32_t sender = 0, view = 0xffffffffu;
    if (state.size() >= kSenderAt + 4) std::memcpy(&sender, state.data() + kSenderAt, 4);
    if (state.size() >= kFirstViewAt + 4 && state[kViewCountAt] > 0) std::memcpy(&view, state.data() + kFirstViewAt, 4);
    return static_cast<uint64_t>(sender) << 32 | view;
}
}  // namespace

bool StateCoalescer::Add(std::span<const uint8_t> states) {
    if (states.size() < 2 || states[0] != static_cast<uint8_t>(MessageType::States)) return false;
    // Checked whole before any of it is taken.
    for (bool take : {false, true}) {
        size_t at = 2;
        for (size_t i = 0; i < states[1]; ++i) {
            if (at + 2 > states.size()) return false;
            uint16_t size = 0;
            std::memcpy(&size, states.data() + at, 2);
            at += 2;
            if (at + size > states.size()) return false;
            if (take) Put(states.subspan(at, size));
            at += size;
        }
        if (at != states.size()) return false;
    }
    return true;
}

void StateCoalescer::Put(std::span<const uint8_t> state) {
    const uint64_t key = KeyOf(state);
    for (Waiting& w : _waiting) {
        if (w.key != key) continue;
        _bytes = _bytes - w.state.size() + state.size();
        w.state.assign(state.begin(), state.end());
        return;
    }
    _waiting.push_back({key, std::vector<uint8_t>(state.begin(), state.end())});
    _bytes += state.size();
}

void StateCoalescer::Take(std::vector<std::vector<uint8_t>>& messages) {
    std::vector<uint8_t> batch;
    size_t count = 0;
    for (const Waiting& w : _waiting) {
        if (count == Msg::States::kMaxCount ||
            (count > 0 && batch.size() + Msg::States::kEntryBytes + w.state.size() > NetLimits::kStatesMessageBytes)) {
            messages.push_back(std::move(batch));
            batch.clear();
            count = 0;
        }
        Msg::States::Append(batch, w.state);
        ++count;
    }
    if (count > 0) messages.push_back(std::move(batch));
    _waiting.clear();
    _bytes = 0;
}
