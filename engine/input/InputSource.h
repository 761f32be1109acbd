#pragma once

#include "engine/input/InputFrame.h"

// Where a host's input comes from: a script (tests, the autopilot) or the window. The input system
// samples it once per frame, in frame step 1.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills the frame's raw input. `frame` arrives empty.
    virtual void Sample(InputFrame& frame) = 0;
};
