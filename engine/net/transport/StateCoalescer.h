#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The state updates waiting for a peer whose connection is behind. Over UDP an update that
// cannot go is lost and the next one takes its place; over a stream it would queue behind the
// others, so here a newer update replaces the one waiting from the same sender for the same
// views, and what waits never grows past one update per stream however long the peer lags.
class StateCoalescer {
public:
    // Takes in a States message (the server's batch of a tick's updates). False when it is not one.
    bool Add(std::span<const uint8_t> states);
    bool empty() const { return _waiting.empty(); }
    size_t bytes() const { return _bytes; }
    size_t count() const { return _waiting.size(); }
    // The waiting updates as States messages of about the usual size, oldest stream first, and
    // nothing left waiting.
    void Take(std::vector<std::vector<uint8_t>>& messages);

private:
    struct Waiting {
        uint64_t key = 0;  // the sender and the first view of its update
        std::vector<uint8_t> state;
    };
    void Put(std::span<const uint8_t> state);

    std::vector<Waiting> _waiting;
    size_t _bytes = 0;
};
