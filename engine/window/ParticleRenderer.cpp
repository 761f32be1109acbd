/*
 * Gathers the particles of the live systems into one array each frame, copies it to a GPU buffer
 * and draws it with a single instanced call. Init must succeed before Draw, since it builds the
 * shader program and records the buffer layout. The six corners of a quad stay fixed in one
 * buffer, while the other holds a position, size, colour, shape and spin per particle. The vertex
 * shader spreads the corners along the camera's right and up, and the fragment shader cuts the
 * disc or square out of the quad.
 */
#include "engine/window/ParticleRenderer.h"

#include <cstddef>

#include "engine/core/Host.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystems.h"
#include "engine/window/DrawStats.h"
#include "engine/window/GlIncludes.h"

namespace {

// The spin turns only squares, as a disc looks the same at any angle. vCorner passes on the
// unturned corner, so the fragment shader measures distance in the quad's own frame.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aShapeSpin;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
flat out float vShape;
void main() {
    float c = cos(aShapeSpin.y), s = sin(aShapeSpin.y);
    vec2 turned = aShapeSpin.x > 0.5 ? vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) : aCorner;
    vec3 at = aPositionSize.xyz + (uRight * turned.x + uUp * turned.y) * aPositionSize.w;
    gl_Position = uViewProjection * vec4(at, 1.0);
    vCorner = aCorner;
    vColor = aColor;
    vShape = aShapeSpin.x;
}
)";

// The disc is solid up to 0.3 from the centre and gone at 0.5, the middle of the quad's sides. At
// 0.4 the edge is 0.5, so a colour alpha of 0.8 comes out as 0.4. Nearly clear fragments are
// dropped before blending.
constexpr const char* kFragment = R"(
in vec2 vCorner;
in vec4 vColor;
flat in float vShape;
out vec4 fragColor;
void main() {
    // A soft disc for dust and puffs, a flat square for confetti.
    float edge = vShape > 0.5 ? 1.0 : 1.0 - smoothstep(0.3, 0.5, length(vCorner));
    if (vColor.a * edge <= 0.01) discard;
    fragColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

// Two triangles forming a square one unit wide around the origin, so multiplying by a speck's size
// gives its full width, not its half width.
constexpr float kCorners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};

}  // namespace

ParticleRenderer::~ParticleRenderer() {
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_corners) glDeleteBuffers(1, &_corners);
    if (_specksBuffer) glDeleteBuffers(1, &_specksBuffer);
}

Result<void> ParticleRenderer::Init() {
    // A failed build returns before any GL object exists, so the destructor finds zeros and
    // deletes nothing.
    if (auto built = _program.Build("particles", kVertex, kFragment); !built) return built;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_corners);
    glGenBuffers(1, &_specksBuffer);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _specksBuffer);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Speck), at(offsetof(Speck, positionSize)));
    // The attributes from the speck buffer advance once per quad; the corner keeps the default
    // divisor of 0 and advances per vertex.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Speck), at(offsetof(Speck, color)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Speck), at(offsetof(Speck, shapeSpin)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
    return {};
}

void ParticleRenderer::Draw(Host& host, const glm::mat4& view, const glm::mat4& viewProjection, DrawStats& stats) {
    // Clearing keeps the vector's capacity, so later frames refill the same memory.
    _specks.clear();
    for (const ParticleSystem* system : host.System<ParticleSystems>().live()) {
        const float shape = system->shape == ParticleSystem::Shape::Square ? 1.0f : 0.0f;
        for (const ParticleSystem::Particle& p : system->particles()) {
            const Color c = system->ColorOf(p);
            _specks.push_back(
                {{p.position.x, p.position.y, p.position.z, system->SizeOf(p)}, {c.r, c.g, c.b, c.a}, {shape, p.spin}});
        }
    }
    // Set before the early return, so a frame without particles reports 0 rather than an older
    // count.
    stats.particles = static_cast<int>(_specks.size());
    if (_specks.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, _specksBuffer);
    if (_specks.size() > _bufferCapacity) {
        // Takes the vector's capacity instead of its size, so the GPU buffer grows in the same
        // steps as the vector and not with each added speck.
        _bufferCapacity = _specks.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_bufferCapacity * sizeof(Speck)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_specks.size() * sizeof(Speck)), _specks.data());

    // The camera's right and up in the world: the rows of the view's turn.
    const glm::vec3 right{view[0][0], view[1][0], view[2][0]};
    const glm::vec3 up{view[0][1], view[1][1], view[2][1]};
    _program.Use();
    _program.Set("uViewProjection", viewProjection);
    _program.Set("uRight", right);
    _program.Set("uUp", up);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Specks are still tested against the depth already drawn, so nearer surfaces hide them, but
    // they write none: a translucent quad would otherwise block the specks drawn later behind it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_vao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(_specks.size()));
    glBindVertexArray(0);
    // The mask also governs glClear, so leaving it off would stop the next depth clear from
    // working. Blending and culling stay as set above.
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
}
