#include "engine/platform/FramePacer.h"

#include <gtest/gtest.h>

namespace {

// Frames run over `seconds` of calls at `displayHz`, each call `jitter` seconds early or late in turn.
int FramesRun(double displayHz, int target, double seconds, double jitter = 0) {
    FramePacer pacer;
    int frames = 0;
    const int calls = static_cast<int>(seconds * displayHz);
    for (int i = 0; i < calls; ++i) frames += pacer.Due(i / displayHz + (i % 2 ? jitter : -jitter), target);
    return frames;
}

}  // namespace

TEST(FramePacer, KeepsToTheTargetOnFastDisplaysAndRunsEveryCallOnSlowOnes) {
    struct Case {
        double displayHz;
        int target;
        int framesPerSecond;
    };
    const Case cases[] = {
        {60, 60, 60},   // the common display: every call
        {120, 60, 60},  // every other call
        {240, 60, 60},  // every fourth
        {144, 60, 72},  // every other: the nearest the display's calls allow without going under
        {30, 60, 30},   // a slow display runs every call it gets
        {120, 0, 120},  // no target: every call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.displayHz << " Hz, target " << c.target);
        EXPECT_NEAR(FramesRun(c.displayHz, c.target, 10), c.framesPerSecond * 10, 2);
    }
}

TEST(FramePacer, ACallALittleEarlyStillRunsItsFrame) {
    // The browser's calls wander by a millisecond: a 60 Hz page must not drop to 30.
    EXPECT_NEAR(FramesRun(60, 60, 10, 0.001), 600, 2);
    EXPECT_NEAR(FramesRun(120, 60, 10, 0.001), 600, 2);
}
