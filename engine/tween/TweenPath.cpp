/*
 * Turns each kind of path into cubic Bézier segments, which the constructor measures by short
 * chords into a table of running lengths. PointAt finds the wanted length in that table and
 * interpolates the curve parameter between two samples, so equal fractions cover nearly equal
 * distances. The constructor leaves at least one segment and one sample, which the other methods
 * rely on.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace {

Vec3 Third(Vec3 a, Vec3 b, float t) { return Vec3::LerpUnclamped(a, b, t); }

}  // namespace

Vec3 TweenPath::Segment::At(float t) const {
    const float u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
}

TweenPath::TweenPath(PathType type, std::vector<Vec3> points, bool closed, int subdivisions) {
    if (points.empty()) points.push_back(Vec3::Zero());
    subdivisions = std::max(1, subdivisions);
    _subdivisions = static_cast<size_t>(subdivisions);
    // Handles at one and two thirds make the cubic run along the line at even speed in t.
    auto straight = [&](Vec3 a, Vec3 b) { _segments.push_back({a, Third(a, b, 1.0f / 3), Third(a, b, 2.0f / 3), b}); };

    if (type == PathType::CubicBezier) {
        size_t i = 1;
        Vec3 at = points[0];
        // With 6 points, points 1 to 3 form one curve and the loop stops at i = 4, leaving points
        // 4 and 5 to the straight segments below.
        for (; i + 2 < points.size(); i += 3) {
            _segments.push_back({at, points[i], points[i + 1], points[i + 2]});
            at = points[i + 2];
        }
        for (; i < points.size(); ++i) {
            straight(at, points[i]);
            at = points[i];
        }
        if (closed && !(at == points[0])) straight(at, points[0]);
    } else {
        std::vector<Vec3> knots = points;
        // The repeated start makes the closing segment an ordinary one, and puts the last real
        // point at knots[n - 2].
        if (closed && knots.size() > 1) knots.push_back(points[0]);
        const size_t n = knots.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vec3 a = knots[i], b = knots[i + 1];
            if (type == PathType::Linear) {
                straight(a, b);
                continue;
            }
            // The neighbours: a closed path wraps round, an open one repeats its end points.
            Vec3 before = a, after = b;
            if (i > 0) before = knots[i - 1];
            else if (closed && n > 2) before = knots[n - 2];
            if (i + 2 < n) after = knots[i + 2];
            else if (closed && n > 2) after = knots[1];
            // The Catmull-Rom tangent at a is (b - before) / 2, and a Bézier handle lies a third
            // of the tangent away, hence the division by 6.
            _segments.push_back({a, a + (b - before) / 6, b - (after - a) / 6, b});
        }
    }
    // A single point makes no segment above, so it becomes one of zero length.
    if (_segments.empty()) straight(points[0], points[0]);

    _samples.reserve(_segments.size() * subdivisions + 1);
    _samples.push_back({0, 0, 0});
    for (size_t s = 0; s < _segments.size(); ++s) {
        Vec3 previous = _segments[s].p0;
        for (int k = 1; k <= subdivisions; ++k) {
            const float t = static_cast<float>(k) / subdivisions;
            const Vec3 p = _segments[s].At(t);
            _length += Vec3::Distance(previous, p);
            // Step k of segment s lands at index s * subdivisions + k, an order
            // FractionAtSegmentStart depends on.
            _samples.push_back({_length, s, t});
            previous = p;
        }
    }
}

Vec3 TweenPath::PointAt(float fraction) const {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (_length <= 0) return fraction < 1 ? _segments.front().p0 : _segments.back().p3;
    const float wanted = fraction * _length;
    auto it = std::lower_bound(_samples.begin(), _samples.end(), wanted,
                               [](const Sample& s, float l) { return s.length < l; });
    if (it == _samples.begin()) return _segments.front().p0;
    if (it == _samples.end()) return _segments.back().p3;
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    const float span = hi.length - lo.length;
    const float k = span > 0 ? (wanted - lo.length) / span : 1;
    // A step that crosses into a new segment starts that segment at t = 0.
    const float tLo = lo.segment == hi.segment ? lo.t : 0;
    // If the samples have lengths 2 and 4 and t 0.2 and 0.3, a wanted length of 3 gives k = 0.5
    // and t = 0.25.
    return _segments[hi.segment].At(tLo + (hi.t - tLo) * k);
}

float TweenPath::FractionAtSegmentStart(size_t segment) const {
    if (segment >= _segments.size()) return 1;
    if (_length <= 0) return 0;
    return _samples[segment * _subdivisions].length / _length;
}

Vec3 TweenPath::start() const { return _segments.front().p0; }
Vec3 TweenPath::end() const { return _segments.back().p3; }
