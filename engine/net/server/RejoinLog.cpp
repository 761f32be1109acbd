/*
 * Appends every message to one shared queue and works out from counters what each member was sent.
 * ToRoom and ToOne update the member's Position, then Keep stores the bytes and trims the oldest.
 * After walks back from the newest entry to answer a rejoin.
 */
#include "engine/net/server/RejoinLog.h"

void RejoinLog::ToRoom(std::span<const uint8_t> bytes, Position* except, double now) {
    if (except) ++except->leftItOut;
    Keep(bytes, except ? except->actor : 0, false, now);
}

void RejoinLog::ToOne(std::span<const uint8_t> bytes, Position& to, double now) {
    ++to.toItAlone;
    ++_alone;
    Keep(bytes, to.actor, true, now);
}

void RejoinLog::Keep(std::span<const uint8_t> bytes, int32_t actor, bool alone, double now) {
    // Counted even if the trim below drops it at once for exceeding kMaxBytes, so a member missing
    // it is refused.
    ++_sent;
    _entries.push_back({now, actor, static_cast<uint32_t>(bytes.size()), alone ? 1u : 0u});
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
    while (!_entries.empty() && Weight() > kMaxBytes) DropOldest();
}

void RejoinLog::Forget(double before) {
    while (!_entries.empty() && _entries.front().at < before) DropOldest();
}

void RejoinLog::DropOldest() {
    // Bytes go first, since their length is read from the entry popped next.
    _bytes.erase(_bytes.begin(), _bytes.begin() + _entries.front().size);
    _entries.pop_front();
    ++_first;
}

uint32_t RejoinLog::SentTo(const Position& member) const {
    // With 6 messages since, 1 to others alone and 2 leaving it out, it was sent 3.
    const uint64_t since = _sent - member.from;
    const uint64_t toOthersAlone = _alone - member.aloneFrom - member.toItAlone;
    return static_cast<uint32_t>(since - toOthersAlone - member.leftItOut);
}

std::optional<std::vector<std::vector<uint8_t>>> RejoinLog::After(const Position& member, uint32_t received) const {
    const uint32_t sent = SentTo(member);
    if (received > sent) return std::nullopt;
    // From the newest back to the first it missed; every one of them must still be kept.
    size_t first = _entries.size();
    for (uint32_t missing = sent - received; missing > 0;) {
        // Entry first - 1 has number _first + first - 1; below member.from, it predates the count.
        if (first == 0 || _first + first <= member.from) return std::nullopt;
        if (_entries[--first].For(member)) --missing;
    }
    size_t offset = 0;
    for (size_t i = 0; i < first; ++i) offset += _entries[i].size;
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = first; i < _entries.size(); offset += _entries[i].size, ++i) {
        if (!_entries[i].For(member)) continue;
        const auto at = _bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        out.emplace_back(at, at + _entries[i].size);
    }
    return out;
}
