#include "engine/net/server/RejoinLog.h"

void RejoinLog::Restart() {
    _entries.clear();
    _first = 0;
    _bytes = 0;
}

void RejoinLog::Record(Bytes bytes, double now, double keepSeconds) {
    _bytes += bytes->size();
    _entries.push_back({now, std::move(bytes)});
    while (!_entries.empty() && (_bytes > kMaxBytes || _entries.front().at < now - keepSeconds)) DropOldest();
}

void RejoinLog::DropOldest() {
    _bytes -= _entries.front().bytes->size();
    _entries.pop_front();
    ++_first;
}

std::optional<std::vector<RejoinLog::Bytes>> RejoinLog::After(uint32_t received) const {
    if (received < _first || received > sent()) return std::nullopt;
    std::vector<Bytes> out;
    for (size_t i = received - _first; i < _entries.size(); ++i) out.push_back(_entries[i].bytes);
    return out;
}
