#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A list of listeners. A listener may add or remove listeners while the event runs; those added
// then are first called the next time.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    uint64_t Add(Listener listener) {
        _listeners.push_back({++_nextId, std::move(listener)});
        return _nextId;
    }
    void Remove(uint64_t id) {
        for (auto& l : _listeners)
            if (l.id == id) l.id = 0;
    }
    void Clear() {
        for (auto& l : _listeners) l.id = 0;
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& l : _listeners) n += l.id != 0;
        return n;
    }

    void Invoke(Args... args) {
        ++_depth;
        for (size_t i = 0, n = _listeners.size(); i < n; ++i) {
            if (_listeners[i].id == 0) continue;
            Listener fn = _listeners[i].fn;  // the vector may grow while it runs
            fn(args...);
        }
        if (--_depth == 0) std::erase_if(_listeners, [](const Entry& e) { return e.id == 0; });
    }

private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    uint64_t _nextId = 0;
    int _depth = 0;
};
