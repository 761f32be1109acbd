#pragma once

#include <array>
#include <functional>

#include "engine/camerarig/RigCamera.h"
#include "engine/core/Vec3.h"
#include "engine/data/FieldSet.h"

// The orbiting follow camera: it circles the follow target on three stacked orbits and aims at
// the look-at target. The horizontal axis is the camera's heading round the target in degrees:
// the camera stands at Euler(0, x, 0) * (0, height, radius) from the target, so at 0 (or 360) it
// is on the target's +z side looking down -z, the way the courses run. The vertical axis runs from
// 0 (bottom orbit) through 0.5 (middle) to 1 (top). The orbits' values blend between them.
class FreeLookCamera final : public RigCamera {
public:
    struct Orbit {
        float height = 0;  // above the follow target
        float radius = 5;  // out from it, level
        // Seconds to close most of a gap to the target on each axis of the target's frame.
        Vec3 damping{1, 1, 1};

        static void Fields(FieldSet<Orbit>& f) {
            f.Field("height", &Orbit::height, {-50, 200});
            f.Field("radius", &Orbit::radius, {0, 200});
            f.Field("damping", &Orbit::damping);
        }
    };

    Orbit topOrbit{4.5f, 1.75f};
    Orbit middleOrbit{2.5f, 3.0f};
    Orbit bottomOrbit{0.4f, 1.3f};
    float xAxisValue = 0;  // degrees
    float yAxisValue = 0.5f;

    float pivotHeight = 1.2f;  // the point above the follow target that the camera keeps in sight

    // Top, middle, bottom.
    std::array<Orbit*, 3> Orbits() { return {&topOrbit, &middleOrbit, &bottomOrbit}; }

    // How far the camera may stand out from the pivot towards where its orbit puts it before
    // something solid is in the way; set by the game, which knows what is solid. Unset: no limit.
    std::function<float(Vec3 pivot, Vec3 wanted)> clearDistance;

    CameraState UpdateState(float dt) override;
    void Snap() override { _hasTracked = false; }
    Vec3 KeptClear(Vec3 position) const override;
    // The offset from the follow target on the blended orbit, before damping.
    Vec3 OrbitOffset() const;
    Orbit BlendedOrbit() const;

    static void Fields(FieldSet<FreeLookCamera>& f) {
        f.Field("priority", &FreeLookCamera::priority);
        f.Field("xAxisValue", &FreeLookCamera::xAxisValue);
        f.Field("yAxisValue", &FreeLookCamera::yAxisValue, {0, 1});
        f.Field("follow", &FreeLookCamera::follow);
        f.Field("lookAt", &FreeLookCamera::lookAt);
        f.Field("topOrbit", &FreeLookCamera::topOrbit);
        f.Field("middleOrbit", &FreeLookCamera::middleOrbit);
        f.Field("bottomOrbit", &FreeLookCamera::bottomOrbit);
        f.Field("pivotHeight", &FreeLookCamera::pivotHeight, {0, 10});
    }

private:
    // Pulled in along the line from the pivot when clearDistance says something is in the way.
    Vec3 PulledIn(Vec3 target, Vec3 wanted) const;
    Vec3 _trackedTarget;
    bool _hasTracked = false;
    CameraState _last;  // held when the follow target goes (a qualified character is removed)
};
