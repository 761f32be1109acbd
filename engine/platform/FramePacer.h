#pragma once

// Keeps a drawn page to the game's frame rate when the browser calls it faster (a 120 Hz or 144 Hz
// display calls the animation frame two or more times per game frame). The desktop sleeps to its
// target instead and never asks. Times are seconds of the wall clock.
class FramePacer {
public:
    // A call at `now`: whether a frame runs now. A call that comes more than half a display
    // interval before the next frame's time lets it pass; targetFrameRate 0 runs every call.
    bool Due(double now, int targetFrameRate);

private:
    double _lastCall = -1;
    double _lastFrame = -1;
    double _displayInterval = 0;  // between calls, a running estimate
};
