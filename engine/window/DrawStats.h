#pragma once

// What the last frame cost: calls into the driver and wall time per part, in milliseconds. With
// `finishEachPass` set (the benchmark) each part waits for the GPU, so its time is its own.
struct DrawStats {
    int drawCalls = 0;
    int shadowDrawCalls = 0;
    int uiDrawCalls = 0;
    int staticBatches = 0;     // baked groups of still geometry
    int staticRenderers = 0;   // renderers inside them
    int dynamicInstances = 0;  // meshes drawn one by one (moving obstacles, characters' parts)
    int particles = 0;         // specks of the particle systems
    double shadowMs = 0;
    double worldMs = 0;
    double uiMs = 0;
    bool finishEachPass = false;

    int totalDrawCalls() const { return drawCalls + shadowDrawCalls + uiDrawCalls; }
};
