/*
 * Draws the world in up to three passes: a depth pass from the sun, the sky, then the lit geometry
 * over it. Draw picks a camera and stores its matrices as members, then Collect sorts the
 * renderers into static batches and per-mesh instance lists. DrawGeometry replays those same lists
 * for both the shadow pass and the lit pass, so Collect has to run before either. DrawShadows
 * leaves its light matrix in _lightViewProjection, which the lit shader uses to look up the shadow
 * map. Init must have succeeded before the first Draw.
 */
#include "engine/window/WorldRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camerarig/Camera.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/core/Host.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RendererRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/window/GlIncludes.h"
#include "engine/window/GlmConvert.h"
#include "engine/window/ProceduralPattern.h"

namespace {

// Per-vertex and per-instance inputs match GpuMesh's attribute locations.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aTexPosition;
layout(location = 3) in vec3 aTexNormal;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aColor;
layout(location = 9) in vec3 aTextureScale;
layout(location = 10) in vec4 aPattern;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vTexPosition;
out vec3 vTexNormal;
flat out vec4 vColor;
flat out vec4 vPattern;
out vec4 vLight;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(transpose(inverse(mat3(aModel))) * aNormal);
    vTexPosition = aTexPosition * aTextureScale;
    vTexNormal = aTexNormal;
    vColor = aColor;
    vPattern = aPattern;
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Lit gives the share of sunlight reaching a pixel, from 0 to 1; points outside the shadow map
// count as fully lit. The pattern is projected along the strongest axis of the texture normal, so
// each side of a box gets flat coordinates. Ambient light blends from ground to sky colour as the
// normal turns upwards. Fog is squared to come in gently: with uFog (50, 150), a point 100 away
// has 0.5 and takes a quarter of the fog colour.
constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vTexPosition;
in vec3 vTexNormal;
flat in vec4 vColor;
flat in vec4 vPattern;
in vec4 vLight;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamera;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
out vec4 outColor;
)" PROCEDURAL_PATTERN_GLSL R"(
float Lit() {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four taps half a texel apart; each is filtered over 2x2 texels by the comparison sampler.
    float sum = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            sum += texture(uShadowMap, vec3(p.xy + (vec2(x, y) - 0.5) * uShadowTexel, p.z - 0.0015));
    return sum / 4.0;
}
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 tn = abs(vTexNormal);
    vec2 uv = tn.x > tn.y && tn.x > tn.z ? vTexPosition.zy : (tn.y > tn.z ? vTexPosition.xz : vTexPosition.xy);
    vec3 base = vColor.rgb * PatternShade(int(vPattern.x + 0.5), uv * vPattern.y + vPattern.zw);
    float sun = max(dot(n, -normalize(uSunDirection)), 0.0) * Lit();
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5) * 0.55 + 0.12;
    vec3 color = base * (ambient + uSunColor * sun * 0.7);
    float fog = clamp((distance(vWorld, uCamera) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    outColor = vec4(mix(color, uFogColor, fog * fog), 1.0);
}
)";

// Uses the same locations for position and model matrix as the lit shader, so the same meshes can
// be drawn with either program.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

// Empty on purpose: depth is written without any fragment output.
constexpr const char* kDepthFragment = R"(
void main() {}
)";

// One triangle over the screen; each pixel finds its view ray and takes the sky's colour there.
constexpr const char* kSkyVertex = R"(
out vec2 vClip;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vClip = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Unprojects the pixel onto the near and far planes; the difference is its view ray. The sign of
// dir.y chooses sky or ground, and the two powers of the sun term make a small bright disc and a
// wide faint glow.
constexpr const char* kSkyFragment = R"(
in vec2 vClip;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
out vec4 outColor;
void main() {
    vec4 near = uInverseViewProjection * vec4(vClip, -1.0, 1.0);
    vec4 far = uInverseViewProjection * vec4(vClip, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 color = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.55)) : mix(uHorizon, uGround, pow(-dir.y, 0.4));
    float sun = max(dot(dir, -normalize(uSunDirection)), 0.0);
    color += vec3(1.0, 0.9, 0.7) * (pow(sun, 600.0) * 0.8 + pow(sun, 12.0) * 0.12);
    outColor = vec4(color, 1.0);
}
)";

// Measures CPU time; it covers the GPU's work only when glFinish was called before it.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The view from a left-handed world (x right, y up, z forward, as the game places things) into
// OpenGL's right-handed eye space, which looks down -z.
glm::mat4 ViewMatrix(Vec3 position, Quaternion rotation) {
    const glm::vec3 right = GlmConvert::ToGlm(rotation * Vec3::Right());
    const glm::vec3 up = GlmConvert::ToGlm(rotation * Vec3::Up());
    const glm::vec3 forward = GlmConvert::ToGlm(rotation * Vec3::Forward());
    const glm::vec3 eye = GlmConvert::ToGlm(position);
    glm::mat4 view(1);
    // glm indexes columns first, so this writes the camera's axes as rows, which is the inverse of
    // its rotation. Forward is negated because eye space looks down -z.
    for (int i = 0; i < 3; ++i) {
        view[i][0] = right[i];
        view[i][1] = up[i];
        view[i][2] = -forward[i];
    }
    // Moves the eye to the origin. For a camera at (0, 2, 10) facing (0, 0, -1), the world's
    // origin lands at (0, -2, -10): two below and ten ahead.
    view[3][0] = -glm::dot(right, eye);
    view[3][1] = -glm::dot(up, eye);
    view[3][2] = glm::dot(forward, eye);
    return view;
}

}  // namespace

WorldRenderer::WorldRenderer() = default;

// Needs the OpenGL context to be alive still. Names that are zero were not created and are
// skipped.
WorldRenderer::~WorldRenderer() {
    if (_skyVao) glDeleteVertexArrays(1, &_skyVao);
    if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
    if (_shadowTexture) glDeleteTextures(1, &_shadowTexture);
}

// Stops at the first program that fails to build and hands its error back.
Result<void> WorldRenderer::Init() {
    if (auto built = _lit.Build("world", kLitVertex, kLitFragment); !built) return built;
    if (auto built = _depth.Build("shadow", kDepthVertex, kDepthFragment); !built) return built;
    if (auto built = _sky.Build("sky", kSkyVertex, kSkyFragment); !built) return built;
    // The sky has no vertex data, but a core profile still needs a vertex array bound to draw.
    glGenVertexArrays(1, &_skyVao);
    _meshes = std::make_unique<MeshLibrary>();
    return {};
}

// Just records the wish; EnsureShadowMap reallocates the texture at the next shadow pass. Sizes
// are clamped, so 128 becomes 256 and 8192 becomes 4096.
void WorldRenderer::SetShadows(bool on, int mapSize) {
    _settings.shadows = on;
    _settings.shadowMapSize = std::clamp(mapSize, 256, 4096);
}

// The first live camera driven by the rig wins, otherwise the first live camera. Null means there
// is no brain or no live camera, and Draw then uses its fixed view.
Camera* WorldRenderer::PickCamera(Host& host) const {
    const CameraBrain* brain = host.FindSystem<CameraBrain>();
    if (!brain) return nullptr;
    Camera* fallback = nullptr;
    for (const Ref<Camera>& ref : brain->cameras()) {
        Camera* camera = ref.Get();
        if (!camera) continue;
        if (camera->driveByRig) return camera;
        if (!fallback) fallback = camera;
    }
    return fallback;
}

// A null material gives a light grey.
InstanceData WorldRenderer::Instance(const glm::mat4& model, const glm::vec3& scale, const Material* material) const {
    InstanceData d;
    d.model = model;
    d.textureScale = scale;
    d.color = material ? GlmConvert::ToGlm(material->color) : glm::vec4(0.74f, 0.74f, 0.76f, 1);
    d.pattern = ProceduralPattern::Uniform(material);
    return d;
}

void WorldRenderer::Collect(Host& host, DrawStats& stats) {
    // Clears the lists but keeps the groups, so their storage is reused from frame to frame.
    for (auto& [mesh, group] : _instances) group.list.clear();
    std::vector<StaticBatcher::Candidate> candidates;
    static const std::vector<MeshRenderer*> kNoMeshes;
    static const std::vector<SkinnedMeshRenderer*> kNoSkins;
    const RendererRegistry* registry = host.FindSystem<RendererRegistry>();
    for (MeshRenderer* renderer : registry ? registry->meshRenderers() : kNoMeshes) {
        const MeshData* data = &_meshes->Data(renderer->mesh);
        const Transform& t = renderer->transform();
        const Vec3 scale = t.lossyScale();
        candidates.push_back(
            {renderer, data, GlmConvert::Model(t), GlmConvert::ToGlm(scale), renderer->sharedMaterial()});
    }
    std::vector<size_t> loose;
    // Candidates listed in loose are drawn as instances below; the rest are left to the batcher.
    // The indices point into candidates, which must not change before they are used.
    _batcher.Update(candidates, loose);
    for (size_t i : loose) {
        const auto& c = candidates[i];
        GpuMesh* mesh = &_meshes->Gpu(c.renderer->mesh);
        auto& group = _instances[mesh];
        group.mesh = mesh;
        group.list.push_back(Instance(c.model, c.scale, c.material.get()));
    }

    _pieces.clear();
    const double time = host.clock().realtimeSinceStartup;
    for (SkinnedMeshRenderer* renderer : registry ? registry->skinnedRenderers() : kNoSkins)
        CharacterFigure::Build(*renderer, time, _pieces);
    // Every piece of a figure is one of these two meshes, so the pieces share instance lists with
    // ordinary spheres and capsules.
    GpuMesh* sphere = &_meshes->Gpu(MeshRenderer::Mesh::Sphere);
    GpuMesh* capsule = &_meshes->Gpu(MeshRenderer::Mesh::Capsule);
    for (const CharacterFigure::Piece& piece : _pieces) {
        GpuMesh* mesh = piece.shape == CharacterFigure::Shape::Sphere ? sphere : capsule;
        auto& group = _instances[mesh];
        group.mesh = mesh;
        InstanceData d;
        d.model = piece.model;
        d.color = piece.color;
        d.textureScale = piece.size;
        group.list.push_back(d);
    }

    stats.staticBatches = static_cast<int>(_batcher.batches().size());
    stats.staticRenderers = _batcher.members();
    stats.dynamicInstances = 0;
    // Empty groups are uploaded too, with a count of zero, so a mesh that lost its last instance
    // does not keep the previous frame's.
    for (auto& [mesh, group] : _instances) {
        group.mesh->UploadInstances(group.list.data(), group.list.size());
        stats.dynamicInstances += static_cast<int>(group.list.size());
    }
}

// Creates the texture and framebuffer on first use and afterwards respecifies the storage only
// when the size setting has changed.
void WorldRenderer::EnsureShadowMap() {
    if (_shadowTexture && _shadowTextureSize == _settings.shadowMapSize) return;
    if (!_shadowTexture) {
        glGenTextures(1, &_shadowTexture);
        glGenFramebuffers(1, &_shadowFbo);
    }
    _shadowTextureSize = _settings.shadowMapSize;
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _shadowTextureSize, _shadowTextureSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode is what sampler2DShadow in the lit shader needs; together with linear
    // filtering, one lookup blends several depth tests.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
    const GLenum noColour = GL_NONE;  // glDrawBuffers: the one form OpenGL ES has too
    glDrawBuffers(1, &noColour);
    // With no colour attachment, OpenGL 3.3 treats the framebuffer as incomplete unless the draw
    // and read buffers are both none.
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Adds to calls rather than setting it, so the caller resets the counter; Draw does that at its
// start.
void WorldRenderer::DrawGeometry(ShaderProgram& program, int& calls) {
    program.Use();
    for (const auto& batch : _batcher.batches()) {
        // An identity model and unit scale: the batch's vertices are taken as already being in
        // world space.
        InstanceData d = Instance(glm::mat4(1), glm::vec3(1), batch->material.get());
        calls += batch->mesh.Draw(d);
    }
    for (auto& [mesh, group] : _instances) calls += mesh->DrawInstances();
}

void WorldRenderer::DrawShadows(DrawStats& stats) {
    // The light's box follows the camera: it covers what lies up to shadowDistance ahead.
    const glm::vec3 dir = glm::normalize(_settings.sunDirection);
    // Column 2 of the inverse view points backwards from the camera, hence the minus. The
    // direction is flattened so that looking up or down does not push the box away; the tiny y
    // term keeps normalize from getting a zero vector when the camera looks straight down.
    const glm::vec3 forward = -glm::vec3(glm::inverse(_view)[2]);
    glm::vec3 centre = _cameraPosition + glm::normalize(glm::vec3(forward.x, 0, forward.z) + glm::vec3(0, 1e-4f, 0)) *
                                             (_settings.shadowDistance * 0.4f);
    // With shadowDistance 100 the centre is 40 ahead and the radius 75, so the box reaches from
    // about 35 behind the camera to 115 ahead.
    const float radius = _settings.shadowDistance * 0.75f;
    // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun takes
    // z as up.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(centre - dir * (radius * 2), centre, up);
    // Whole shadow-map texels only, so shadows do not crawl as the camera moves.
    const float texel = 2 * radius / static_cast<float>(_settings.shadowMapSize);
    glm::vec4 origin = lightView * glm::vec4(centre, 1);
    lightView = glm::translate(glm::mat4(1), glm::vec3(std::round(origin.x / texel) * texel - origin.x,
                                                       std::round(origin.y / texel) * texel - origin.y, 0)) *
                lightView;
    // The light stands two radii back from the centre and sees four radii deep, which puts the
    // centre midway and keeps casters on the sun's side of it in range.
    const glm::mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4);
    _lightViewProjection = lightProjection * lightView;

    EnsureShadowMap();
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowTextureSize, _shadowTextureSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glClear obeys the depth mask, so writing must be on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a face cast shadows, so open or thin meshes do not let light through.
    glDisable(GL_CULL_FACE);
    // Pushes the stored depth slightly away from the light, in addition to the small bias in the
    // lit shader, so that lit surfaces do not shadow themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    _depth.Use();
    _depth.Set("uLightViewProjection", _lightViewProjection);
    DrawGeometry(_depth, stats.shadowDrawCalls);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Must come before the geometry. With the depth test off nothing is written to the depth buffer
// either, so whatever is drawn next covers the sky.
void WorldRenderer::DrawSky() {
    glDisable(GL_DEPTH_TEST);
    _sky.Use();
    _sky.Set("uInverseViewProjection", glm::inverse(_viewProjection));
    _sky.Set("uZenith", _settings.skyZenith);
    _sky.Set("uHorizon", _settings.skyHorizon);
    _sky.Set("uGround", _settings.groundColor);
    _sky.Set("uSunDirection", _settings.sunDirection);
    glBindVertexArray(_skyVao);
    // Vertex numbers 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), a triangle that contains the
    // whole screen.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void WorldRenderer::Draw(Host& host, int width, int height, DrawStats& stats) {
    stats.drawCalls = stats.shadowDrawCalls = 0;
    // A window of zero height would divide by zero, so the aspect falls back to 1.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    Camera* camera = PickCamera(host);
    _hasCamera = camera != nullptr;
    if (camera) {
        const Transform& t = camera->transform();
        _cameraPosition = GlmConvert::ToGlm(t.position());
        _view = ViewMatrix(t.position(), t.rotation());
        _fieldOfView = camera->lens.fieldOfView;
        _farPlane = camera->lens.farClipPlane;
        // A near plane of zero would ruin the depth range, so it is held at 0.01 or more, and the
        // far plane at 1 or more.
        _projection = glm::perspective(glm::radians(_fieldOfView), aspect, std::max(camera->lens.nearClipPlane, 0.01f),
                                       std::max(_farPlane, 1.0f));
    } else {
        // Without a camera, the view stands ten units along z, two up, and is turned around to
        // face the origin.
        _cameraPosition = glm::vec3(0, 2, 10);
        _view = ViewMatrix({0, 2, 10}, Quaternion::Euler(0, 180, 0));
        _projection = glm::perspective(glm::radians(60.0f), aspect, 0.1f, 1000.0f);
    }
    _viewProjection = _projection * _view;

    auto start = std::chrono::steady_clock::now();
    // Inside the timed span, so shadowMs includes gathering the renderers, even with shadows off.
    Collect(host, stats);
    if (_settings.shadows) {
        DrawShadows(stats);
        // Waits for the GPU so that its work counts towards this pass's time; without it, the time
        // covers little more than issuing the commands.
        if (stats.finishEachPass) glFinish();
    }
    stats.shadowMs = MillisecondsSince(start);

    start = std::chrono::steady_clock::now();
    // The shadow pass leaves the viewport at the shadow map's size.
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    // Colour is not cleared, because the sky paints every pixel.
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawSky();
    ++stats.drawCalls;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed, so faces wound counter-clockwise in it show clockwise on screen.
    glFrontFace(GL_CW);
    _lit.Use();
    _lit.Set("uViewProjection", _viewProjection);
    _lit.Set("uLightViewProjection", _lightViewProjection);
    _lit.Set("uSunDirection", _settings.sunDirection);
    _lit.Set("uSunColor", _settings.sunColor);
    _lit.Set("uSkyColor", _settings.skyZenith);
    _lit.Set("uGroundColor", _settings.groundColor);
    // Fog takes the horizon's colour, so distant geometry fades into the sky behind it.
    _lit.Set("uFogColor", _settings.skyHorizon);
    // Fog is complete by the far plane, which hides the cut, and starts no later than halfway
    // there. With fogStart 150, fogEnd 400 and a far plane of 200, it runs from 100 to 200.
    const float fogEnd = std::min(_settings.fogEnd, _farPlane);
    _lit.Set("uFog", glm::vec2(std::min(_settings.fogStart, fogEnd * 0.5f), fogEnd));
    _lit.Set("uCamera", _cameraPosition);
    _lit.Set("uShadows", _settings.shadows ? 1 : 0);
    // The size is zero until a shadow map has been made, hence the lower limit of 1.
    _lit.Set("uShadowTexel", 1.0f / static_cast<float>(std::max(_shadowTextureSize, 1)));
    glActiveTexture(GL_TEXTURE0);
    // Bound even with shadows off; the shader then returns from Lit before it samples.
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    _lit.Set("uShadowMap", 0);
    DrawGeometry(_lit, stats.drawCalls);
    // Puts culling and winding back to OpenGL's defaults for what is drawn after the world.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    if (stats.finishEachPass) glFinish();
    stats.worldMs = MillisecondsSince(start);
}
