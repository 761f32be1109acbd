/*
 * Thins calls down to the target frame rate, smoothing the measured call interval.
 */
#include "engine/platform/FramePacer.h"

bool FramePacer::Due(double now, int targetFrameRate) {
    if (_lastCall >= 0) {
        const double sinceCall = now - _lastCall;
        _displayInterval = _displayInterval > 0 ? _displayInterval * 0.9 + sinceCall * 0.1 : sinceCall;
    }
    _lastCall = now;
    // At 120 Hz for 60 fps, 8.3 + 4.2 ms waits and 16.7 + 4.2 runs.
    const bool due = _lastFrame < 0 || targetFrameRate <= 0 ||
                     now - _lastFrame + _displayInterval / 2 >= 1.0 / targetFrameRate;
    if (due) _lastFrame = now;
    return due;
}
