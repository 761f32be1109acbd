#pragma once

class Host;

// The order the host's systems run in at each step of the frame, written once. Each system names
// its place (`static constexpr SystemOrder kOrder`); systems of one place run in the order they were
// made. Where it matters: input is sampled before the network's messages are handled; at the end of
// a frame the services' answers arrive, then the camera is placed, the listener follows it, and the
// network sends.
enum class SystemOrder {
    Prefs,      // the player's saved values
    Services,   // cloud, purchases, adverts: answers delivered at the end of a frame
    Content,    // the content's shared assets
    Animation,  // animator controllers
    Quality,    // quality levels
    Renderers,  // what the view draws
    Input,      // samples the devices first thing in a frame
    Camera,     // places the real camera at the end of a frame
    Audio,      // hears from where the camera was placed, at the end of a frame
    Network,    // handles messages after input, sends after the camera is placed
    Physics,    // steps the world within each physics step
    Tween,      // value animation after Update
    Game,       // the game's own systems
};

// A part of the host with a share of the frame (input, physics, networking). Systems are made on
// first use with Host::System<T>() and run in the order of their SystemOrder; they are destroyed in
// the reverse of the order they were made.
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
