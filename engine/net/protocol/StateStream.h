#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/protocol/NetValue.h"

// The state an observed component sends for its object: values written in order by the owner
// and read back in the same order by every copy. Reading past the end, or a value of another
// kind than was written, is a broken peer: the read gives the kind's zero and marks the stream.
class StateStream {
public:
    using Value = NetValue;

    static StateStream ForWriting() { return StateStream(true); }
    // sentTime: when the owner wrote it, on the owner's clock (seconds), for interpolation.
    static StateStream ForReading(std::vector<Value> values, double sentTime = 0) {
        StateStream s(std::move(values));
        s._sentTime = sentTime;
        return s;
    }

    bool IsWriting() const { return _writing; }
    bool IsReading() const { return !_writing; }
    double SentTime() const { return _sentTime; }

    void SendNext(bool v) { Put(v); }
    void SendNext(int32_t v) { Put(v); }
    void SendNext(float v) { Put(v); }
    void SendNext(Vec3 v) { Put(v); }
    void SendNext(Quaternion v) { Put(v); }
    void SendNext(std::string v) { Put(std::move(v)); }

    template <typename T>
    T ReceiveNext() {
        if (_writing || _read >= _values.size()) {
            _broken = true;
            return T{};
        }
        const Value& v = _values[_read++];
        if (const T* t = std::get_if<T>(&v)) return *t;
        _broken = true;
        return T{};
    }

    const std::vector<Value>& values() const { return _values; }
    size_t Count() const { return _values.size(); }
    // A read ran past the end or met a value of another kind.
    bool broken() const { return _broken; }
    // Every value sent was read.
    bool FullyRead() const { return _read == _values.size(); }

private:
    explicit StateStream(bool writing) : _writing(writing) {}
    explicit StateStream(std::vector<Value> values) : _values(std::move(values)) {}
    template <typename T>
    void Put(T v) {
        if (_writing) _values.emplace_back(std::move(v));
    }

    std::vector<Value> _values;
    size_t _read = 0;
    double _sentTime = 0;
    bool _writing = false;
    bool _broken = false;
};
