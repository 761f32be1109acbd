#pragma once

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vec3.h"

// The host's maths types as the view's. Rotations go through the host's own quaternion product,
// so the view agrees with the game on which way things face.
namespace GlmConvert {

inline glm::vec3 ToGlm(Vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec4 ToGlm(Color c) { return {c.r, c.g, c.b, c.a}; }

inline glm::mat4 Model(Vec3 position, Quaternion rotation, Vec3 scale) {
    glm::mat4 m(1);
    m[0] = glm::vec4(ToGlm(rotation * Vec3(scale.x, 0, 0)), 0);
    m[1] = glm::vec4(ToGlm(rotation * Vec3(0, scale.y, 0)), 0);
    m[2] = glm::vec4(ToGlm(rotation * Vec3(0, 0, scale.z)), 0);
    m[3] = glm::vec4(ToGlm(position), 1);
    return m;
}

inline glm::mat4 Model(const Transform& t) { return Model(t.position(), t.rotation(), t.lossyScale()); }

}  // namespace GlmConvert
