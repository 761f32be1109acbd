#pragma once

class Host;

// A part of the host with a share of the frame (input, physics, networking). Systems are made on
// first use with Host::System<T>() and called in the order they were made.
class HostSystem {
public:
    virtual ~HostSystem() = default;
    // Frame step 1.
    virtual void SampleInput() {}
    // Within each physics step, after FixedUpdate and the routines waiting for the step.
    virtual void PhysicsStep(float /*dt*/) {}
    // Once a frame after Update, with the frame's scaled time (value animation).
    virtual void FrameUpdate(float /*dt*/) {}
    // After end-of-frame destruction and scene switches.
    virtual void EndOfFrame() {}
    // The whole of a frame while the app is paused (see Host::Frame).
    virtual void PausedFrame() {}
};
