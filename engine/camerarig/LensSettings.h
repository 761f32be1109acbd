#pragma once

// What a camera sees through: field of view in degrees and the clipping planes in units.
struct LensSettings {
    float fieldOfView = 60;
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000;
};
