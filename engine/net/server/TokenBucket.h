#pragma once

#include <algorithm>

// Allows `rate` events per second on average and bursts of up to `burst`.
class TokenBucket {
public:
    TokenBucket(double rate, double burst, double now) : _rate(rate), _burst(burst), _tokens(burst), _last(now) {}

    // Takes one token; false when the bucket is empty.
    bool Take(double now) {
        _tokens = std::min(_burst, _tokens + (now - _last) * _rate);
        _last = std::max(_last, now);
        if (_tokens < 1) return false;
        _tokens -= 1;
        return true;
    }

private:
    double _rate;
    double _burst;
    double _tokens;
    double _last;
};
