#include "engine/platform/FrameDriver.h"

#include <emscripten.h>

#include <utility>

namespace {

// A headless page runs frames for this long per call, then lets the page answer its events.
constexpr double kHeadlessSliceMs = 25;

struct Loop {
    std::function<bool()> frame;
    FrameDriver::Pace pace;
};
Loop gLoop;

void OneCall() {
    bool more = true;
    if (gLoop.pace == FrameDriver::Pace::Display) {
        more = gLoop.frame();
    } else {
        const double until = emscripten_get_now() + kHeadlessSliceMs;
        while (more && emscripten_get_now() < until) more = gLoop.frame();
    }
    if (!more) {
        emscripten_cancel_main_loop();
        // The frame function may be the one that finished the game: it is dropped after this call.
        emscripten_async_call([](void*) { gLoop.frame = nullptr; }, nullptr, 0);
    }
}

}  // namespace

void FrameDriver::Run(std::function<bool()> frame, Pace pace) {
    gLoop = Loop{std::move(frame), pace};
    // The animation frame for a drawn page; headless, the next turn of the event loop at once.
    emscripten_set_main_loop(OneCall, 0, 0);
    if (pace == Pace::AsFastAsPossible) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}
