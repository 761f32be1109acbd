/*
 * Runs frames back to back, blocking the caller and ignoring the pace.
 */
#include "engine/platform/FrameDriver.h"

void FrameDriver::Run(std::function<bool()> frame, Pace) {
    while (frame()) {
    }
}
