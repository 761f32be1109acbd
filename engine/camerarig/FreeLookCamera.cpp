/*
 * Works out where an orbiting follow camera stands and looks. UpdateState moves a tracked copy of
 * the target's position towards the real one, adds the orbit's offset, pulls the place in if
 * something blocks it, and then aims. The tracked position carries over from call to call, so the
 * order and dt of the calls matter. Only the target is damped, so a change of either axis shows at
 * once.
 */
#include "engine/camerarig/FreeLookCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

namespace {
// The part of a gap closed in dt when `seconds` close 99% of it; 0 seconds closes it at once.
float DampFactor(float seconds, float dt) { return seconds <= 0 ? 1.0f : 1.0f - std::exp(-4.6f * dt / seconds); }
}  // namespace

// Each half of the vertical axis blends two neighbouring orbits. At y 0.75 that is middle to top
// with t 0.5, so the default heights 2.5 and 4.5 give 3.5.
FreeLookCamera::Orbit FreeLookCamera::BlendedOrbit() const {
    float y = Mathf::Clamp01(yAxisValue);
    const Orbit& lower = y >= 0.5f ? middleOrbit : bottomOrbit;
    const Orbit& upper = y >= 0.5f ? topOrbit : middleOrbit;
    float t = y >= 0.5f ? (y - 0.5f) * 2 : y * 2;
    Orbit o;
    o.height = Mathf::Lerp(lower.height, upper.height, t);
    o.radius = Mathf::Lerp(lower.radius, upper.radius, t);
    o.damping = Vec3::Lerp(lower.damping, upper.damping, t);
    return o;
}

Vec3 FreeLookCamera::OrbitOffset() const {
    Orbit o = BlendedOrbit();
    return Quaternion::Euler(0, xAxisValue, 0) * Vec3{0, o.height, o.radius};
}

CameraState FreeLookCamera::UpdateState(float dt) {
    CameraState s;
    s.lens = lens;
    if (!follow) {
        // Once it has followed something, the view stays where it was until a new target comes.
        if (_hasTracked) {
            CameraState held = _last;
            held.lens = lens;
            return held;
        }
        s.position = transform().position();
        s.rotation = transform().rotation();
        return s;
    }
    Vec3 target = follow->position();
    // On the first update, or after Snap, there is no history to damp, so the camera starts right
    // at the target.
    if (!_hasTracked) {
        _trackedTarget = target;
        _hasTracked = true;
    } else {
        // Damping works in the camera's heading frame: x across the view, y up, z along it.
        Quaternion heading = Quaternion::Euler(0, xAxisValue, 0);
        Vec3 gap = Quaternion::Inverse(heading) * (target - _trackedTarget);
        Vec3 damping = BlendedOrbit().damping;
        gap = {gap.x * DampFactor(damping.x, dt), gap.y * DampFactor(damping.y, dt), gap.z * DampFactor(damping.z, dt)};
        _trackedTarget += heading * gap;
    }
    // The pivot comes from the target's true position, not the damped one, so the line kept clear
    // leads to where the target is now.
    s.position = PulledIn(target, _trackedTarget + OrbitOffset());
    Vec3 aimAt = lookAt ? lookAt->position() : target;
    Vec3 aim = aimAt - s.position;
    // An aim of almost no length has no direction to look in.
    s.rotation = aim.SqrMagnitude() > 1e-8f ? Quaternion::LookRotation(aim) : transform().rotation();
    _last = s;
    return s;
}

Vec3 FreeLookCamera::KeptClear(Vec3 position) const {
    return follow && clearDistance ? PulledIn(follow->position(), position) : position;
}

Vec3 FreeLookCamera::PulledIn(Vec3 target, Vec3 wanted) const {
    if (!clearDistance) return wanted;
    const Vec3 pivot = target + Vec3{0, pivotHeight, 0};
    const Vec3 out = wanted - pivot;
    const float length = out.Magnitude();
    if (length <= 1e-4f) return wanted;
    // The clamp means the camera is only ever pulled in. With length 4 and 3 units clear it stands
    // three quarters of the way out; an answer of 9 leaves it where it was wanted.
    const float clear = std::clamp(clearDistance(pivot, wanted), 0.0f, length);
    return pivot + out * (clear / length);
}
