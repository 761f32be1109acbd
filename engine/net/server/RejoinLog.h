#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The reliable messages the server sent one person of a room since they joined, as far back as a
// rejoin may need them. A client counts what it takes in, so after a lost connection the server
// sends again exactly the ones after its count: those lost on the way and those sent while it was
// away. Kept for a time and within a size; a rejoin that needs more than is kept is refused.
class RejoinLog {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
    static constexpr size_t kMaxBytes = 256 * 1024;

    // Starts counting again from zero (a join).
    void Restart();
    // One more message sent at `now`; messages older than keepSeconds go.
    void Record(Bytes bytes, double now, double keepSeconds);
    // The messages after the first `received`, oldest first; nullopt when some of them are no
    // longer kept, or the count is past what was sent.
    std::optional<std::vector<Bytes>> After(uint32_t received) const;
    // Messages sent since the join.
    uint32_t sent() const { return _first + static_cast<uint32_t>(_entries.size()); }

private:
    struct Entry {
        double at = 0;
        Bytes bytes;
    };
    void DropOldest();

    std::deque<Entry> _entries;
    uint32_t _first = 0;  // the number of the oldest kept message
    size_t _bytes = 0;
};
