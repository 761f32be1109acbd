#pragma once

#include <glm/glm.hpp>

#include "engine/render/Material.h"

// The materials' textures, drawn in the shader rather than read from pictures: the pattern is a
// function of the surface's texture coordinates, so a texture offset scrolls it.
namespace ProceduralPattern {

// (kind, repeats per unit, offset u, offset v) for the shaders; no material paints nothing.
inline glm::vec4 Uniform(const Material* material) {
    if (!material || material->texture.pattern == ProceduralTexture::Pattern::None) return glm::vec4(0);
    const Vec2 offset = material->mainTextureOffset();
    return {static_cast<float>(material->texture.pattern), material->texture.scale, offset.x, offset.y};
}

}  // namespace ProceduralPattern

// PatternShade(kind, uv): the brightness the pattern gives a point, 1 where it paints nothing.
// Edges are smoothed over a pixel's footprint so distant stripes do not shimmer.
#define PROCEDURAL_PATTERN_GLSL                                                                                       \
    "float Band(float x, float width, float w) {\n"                                                                   \
    "    float f = fract(x);\n"                                                                                       \
    "    return smoothstep(0.5 - width - w, 0.5 - width + w, f) - smoothstep(0.5 + width - w, 0.5 + width + w, f);\n" \
    "}\n"                                                                                                             \
    "float PatternShade(int kind, vec2 uv) {\n"                                                                       \
    "    if (kind == 0) return 1.0;\n"                                                                                \
    "    vec2 fw = fwidth(uv);\n"                                                                                     \
    "    float w = max(max(fw.x, fw.y), 1e-4);\n"                                                                     \
    "    float fade = 1.0 - smoothstep(0.12, 0.45, w);\n"                                                             \
    "    float p = 0.0;\n"                                                                                            \
    "    if (kind == 1) p = 0.35 * Band(uv.x + uv.y, 0.25, w);\n"                                                     \
    "    if (kind == 2) p = 0.3 * abs(Band(uv.x, 0.25, w) - Band(uv.y, 0.25, w));\n"                                  \
    "    if (kind == 3) p = 0.35 * (1.0 - smoothstep(0.22 - w, 0.22 + w, length(fract(uv) - 0.5)));\n"                \
    "    if (kind == 4) p = 0.3 * max(Band(uv.x + 0.5, 0.04, w), Band(uv.y + 0.5, 0.04, w));\n"                       \
    "    return 1.0 - p * fade;\n"                                                                                    \
    "}\n"
