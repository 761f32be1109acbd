#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Vec3.h"
#include "engine/tween/PathType.h"

// The shape of a path through points, walked at constant speed: each segment is measured at
// `subdivisions` steps, and a fraction of the path is a fraction of that measured length.
class TweenPath {
public:
    static constexpr int kDefaultSubdivisions = 10;

    // points[0] is the start. A closed path comes back to it. Bézier points after the start come
    // in threes (handle, handle, end); a last point or two without their full three is reached
    // by a straight segment.
    TweenPath(PathType type, std::vector<Vec3> points, bool closed, int subdivisions = kDefaultSubdivisions);

    // The point at a fraction of the length, clamped to [0, 1].
    Vec3 PointAt(float fraction) const;
    float length() const { return _length; }
    size_t segmentCount() const { return _segments.size(); }
    // The fraction of the length at which segment i begins (i == segmentCount() gives 1).
    float FractionAtSegmentStart(size_t segment) const;
    Vec3 start() const;
    Vec3 end() const;

private:
    struct Segment {
        Vec3 p0, c1, c2, p3;  // a cubic Bézier; straight and Catmull-Rom segments are written as one
        Vec3 At(float t) const;
    };
    struct Sample {
        float length;  // from the start of the path to here
        size_t segment;
        float t;
    };

    std::vector<Segment> _segments;
    std::vector<Sample> _samples;
    float _length = 0;
    size_t _subdivisions = 1;
};
