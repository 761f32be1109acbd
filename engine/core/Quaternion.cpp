#include "engine/core/Quaternion.h"

#include "engine/core/Mathf.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees into [0, 360), folding the rounding case that lands on 360 back to 0.
float WrapDegrees(float degrees) {
    float r = Mathf::Repeat(degrees, 360.0f);
    return r >= 360.0f ? 0.0f : r;
}

// The rotation whose basis is the given orthonormal right, up and forward columns.
Quaternion FromBasis(Vec3 right, Vec3 up, Vec3 forward) {
    float m00 = right.x, m01 = up.x, m02 = forward.x;
    float m10 = right.y, m11 = up.y, m12 = forward.y;
    float m20 = right.z, m21 = up.z, m22 = forward.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Divide by the largest of the four candidates so the square root never nears zero.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    return AngleAxis(yDegrees, Vec3::Up()) * AngleAxis(xDegrees, Vec3::Right()) * AngleAxis(zDegrees, Vec3::Forward());
}

Vec3 Quaternion::EulerAngles() const {
    Quaternion q = Normalized();
    // The matrix entries of Ry * Rx * Rz that the angles are read back from.
    float m01 = 2 * (q.x * q.y - q.w * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);

    float cosPitch = std::sqrt(m02 * m02 + m22 * m22);
    float pitch = std::atan2(-m12, cosPitch);
    float yaw, roll;
    if (cosPitch > 1e-4f) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: yaw and roll turn about the same axis, so put it all in yaw.
        roll = 0;
        yaw = m12 < 0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg), WrapDegrees(roll * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    if (n == Vec3::Zero()) return Identity();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vec3& axis) const {
    Quaternion q = Normalized();
    float cosHalf = Mathf::Clamp(q.w, -1.0f, 1.0f);
    degrees = 2.0f * std::acos(cosHalf) * Mathf::Rad2Deg;
    float s = std::sqrt(std::max(0.0f, 1.0f - cosHalf * cosHalf));
    if (s < 1e-6f) {
        degrees = 0;
        axis = Vec3::Right();
        return;
    }
    axis = Vec3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f == Vec3::Zero()) return Identity();
    Vec3 right = Vec3::Cross(up, f).Normalized();
    // Looking along up leaves no roll to keep upright; pitch straight there instead.
    if (right == Vec3::Zero()) return FromToRotation(Vec3::Forward(), f);
    return FromBasis(right, Vec3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized();
    Vec3 b = to.Normalized();
    if (a == Vec3::Zero() || b == Vec3::Zero()) return Identity();
    float d = Vec3::Dot(a, b);
    if (d < -0.999999f) {
        // Opposite vectors: any perpendicular axis does, pick one not parallel to a.
        Vec3 axis = Vec3::Cross(Vec3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float sqr = Dot(q, q);
    if (sqr == 0) return Identity();
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = a.Normalized();
    b = b.Normalized();
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    if (d > 0.9995f) {
        // Nearly equal: sin(theta) is too small to divide by, and a straight blend is as good.
        wa = 1 - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
    float u = 1 - t;
    float v = t * sign;
    return Quaternion{a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v}.Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0 || maxDegrees >= angle) return to;
    return SlerpUnclamped(from, to, std::max(0.0f, maxDegrees) / angle);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // atan2 of the relative rotation stays precise for small angles, where acos of the dot does not.
    Quaternion r = Inverse(a.Normalized()) * b.Normalized();
    float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    if (m < 1e-12f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

bool ApproximatelyEqual(Quaternion a, Quaternion b, float tolerance) {
    auto close = [tolerance](Quaternion p, Quaternion q) {
        return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance &&
               std::fabs(p.z - q.z) <= tolerance && std::fabs(p.w - q.w) <= tolerance;
    };
    return close(a, b) || close(a, {-b.x, -b.y, -b.z, -b.w});
}
