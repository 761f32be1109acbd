/*
 * Turns elapsed time into a loop number and a fraction of that loop, which the subclass's Apply
 * writes to the target. Advance adds scaled time and leaves the rest to Goto, which runs Begin
 * once before the first Apply. Nothing clears _done, so a finished tween ignores Advance.
 */
#include "engine/tween/Tween.h"

#include <cmath>

bool Tween::Advance(float dt) {
    if (_done) return false;
    if (!TargetAlive()) {
        _done = true;
        return false;
    }
    Goto(_elapsed + static_cast<double>(dt) * _timeScale);
    return !_done;
}

double Tween::totalDuration() const {
    if (_loops < 0) return -1;
    return static_cast<double>(_duration) * (_loops == 0 ? 1 : _loops);
}

void Tween::Goto(double time) {
    if (!TargetAlive()) {
        _done = true;
        return;
    }
    if (!_begun) {
        _begun = true;
        Begin();
    }
    _elapsed = time < 0 ? 0 : time;
    const int loops = _loops == 0 ? 1 : _loops;
    int loop;
    double local;
    if (_duration <= 0) {
        // Nothing to play: it lands on its end at once, and an endless one stops there.
        loop = 0;
        local = 1;
        _completedLoops = 1;
        _done = true;
    } else {
        // With a duration of 2 and 5 seconds elapsed, loop is 2 and local is 0.5.
        loop = static_cast<int>(std::floor(_elapsed / _duration));
        local = (_elapsed - static_cast<double>(loop) * _duration) / _duration;
        if (loops > 0 && loop >= loops) {
            // Holds the last loop at its end instead of starting another.
            loop = loops - 1;
            local = 1;
            _done = true;
        }
        _completedLoops = _done ? loops : loop;
    }
    float fraction = static_cast<float>(local);
    if (_loopType == LoopType::Yoyo && loop % 2 == 1) fraction = 1 - fraction;
    Apply(EaseValue(_ease, fraction), _loopType == LoopType::Incremental ? loop : 0);
}
