#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Result.h"
#include "engine/window/ShaderProgram.h"

class Host;
struct DrawStats;

// Draws every live particle system's specks as camera-facing quads, all in one instanced call,
// blended over the world and under the interface. Its buffers only grow: a frame allocates
// nothing once they are as large as the most specks seen.
class ParticleRenderer {
public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    Result<void> Init();
    void Draw(Host& host, const glm::mat4& view, const glm::mat4& viewProjection, DrawStats& stats);

private:
    struct Speck {
        glm::vec4 positionSize;  // xyz, size across
        glm::vec4 color;
        glm::vec2 shapeSpin;  // 0 disc / 1 square, turn in radians
    };

    ShaderProgram _program;
    unsigned _vao = 0, _corners = 0, _specksBuffer = 0;
    size_t _bufferCapacity = 0;
    std::vector<Speck> _specks;
};
