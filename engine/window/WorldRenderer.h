#pragma once

#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "engine/window/CharacterFigure.h"
#include "engine/window/DrawStats.h"
#include "engine/window/GpuMesh.h"
#include "engine/window/MeshLibrary.h"
#include "engine/window/ShaderProgram.h"
#include "engine/window/StaticBatcher.h"

class Camera;
class Host;
class Material;
class MeshRenderer;

// Draws the scene from the real camera: a sky gradient, then every active renderer lit by one
// directional light with a shadow map, fogged with distance. Still geometry is baked into a few
// batches (StaticBatcher); everything else is drawn instanced, one call per mesh.
class WorldRenderer {
public:
    struct Settings {
        glm::vec3 sunDirection{-0.45f, -1.0f,
                               -0.6f};  // the way the light travels: down the course, from behind the runners
        glm::vec3 sunColor{1.0f, 0.96f, 0.88f};
        glm::vec3 skyZenith{0.30f, 0.55f, 0.92f};
        glm::vec3 skyHorizon{0.78f, 0.88f, 0.98f};
        glm::vec3 groundColor{0.50f, 0.55f, 0.62f};
        float fogStart = 60;
        float fogEnd = 420;
        bool shadows = true;
        int shadowMapSize = 2048;
        float shadowDistance = 70;  // metres round the camera's view that cast and take shadows
    };

    WorldRenderer();
    ~WorldRenderer();
    Result<void> Init();
    Settings& settings() { return _settings; }
    // Takes effect before the next frame.
    void SetShadows(bool on, int mapSize);

    void Draw(Host& host, int width, int height, DrawStats& stats);

    // The last frame's camera; false when the scene had none.
    bool hasCamera() const { return _hasCamera; }
    const glm::mat4& viewProjection() const { return _viewProjection; }
    const glm::mat4& view() const { return _view; }
    glm::vec3 cameraPosition() const { return _cameraPosition; }
    float fieldOfView() const { return _fieldOfView; }

private:
    struct Instances {
        GpuMesh* mesh;
        std::vector<InstanceData> list;
    };

    Camera* PickCamera(Host& host) const;
    void Collect(Host& host, DrawStats& stats);
    InstanceData Instance(const glm::mat4& model, const glm::vec3& scale, const Material* material) const;
    void EnsureShadowMap();
    void DrawShadows(DrawStats& stats);
    void DrawSky();
    void DrawGeometry(ShaderProgram& program, int& calls);

    Settings _settings;
    std::unique_ptr<MeshLibrary> _meshes;
    StaticBatcher _batcher;
    ShaderProgram _lit;
    ShaderProgram _depth;
    ShaderProgram _sky;
    unsigned _skyVao = 0;
    unsigned _shadowFbo = 0, _shadowTexture = 0;
    int _shadowTextureSize = 0;

    std::map<GpuMesh*, Instances> _instances;
    std::vector<CharacterFigure::Piece> _pieces;

    bool _hasCamera = false;
    glm::mat4 _view{1}, _projection{1}, _viewProjection{1}, _lightViewProjection{1};
    glm::vec3 _cameraPosition{0};
    float _fieldOfView = 60;
    float _farPlane = 1000;
};
