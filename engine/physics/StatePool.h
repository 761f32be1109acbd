#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Keeps records of one kind side by side in memory, in the order they were made, so that a pass
// over all of them streams through memory rather than jumping about the heap. A record's address
// holds until it is given back.
template <typename T, size_t ChunkSize = 64>
class StatePool {
public:
    T* Take() {
        if (_free.empty()) Grow();
        T* t = _free.back();
        _free.pop_back();
        return t;
    }
    // The record goes back to its first state, releasing what it held.
    void Give(T* t) {
        *t = T{};
        _free.push_back(t);
    }

private:
    void Grow() {
        auto chunk = std::make_unique<T[]>(ChunkSize);
        for (size_t i = ChunkSize; i-- > 0;) _free.push_back(&chunk[i]);
        _chunks.push_back(std::move(chunk));
    }

    std::vector<std::unique_ptr<T[]>> _chunks;
    std::vector<T*> _free;  // the next one to take is at the back
};
