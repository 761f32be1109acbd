#pragma once

#include <vector>

#include "engine/Engine.h"
#include "game/characters/PlayerCamera.h"

class FreeLookCamera;
class GameObject;
class Player;

// Sits on a character's orbiting follow camera. Only the local player's camera runs on a client;
// once that player has finished, it watches the other characters one at a time.
class CameraController : public PlayerCamera {
public:
    Ref<FreeLookCamera> cam;
    bool isSpectating = false;
    std::vector<Ref<Transform>> spectateObjects;
    Ref<Player> parentPlayer;
    Ref<GameObject> spectateUI;

    static constexpr float kFarClipPlane = 5000;
    static constexpr float kCameraRadius = 0.3f;  // the sphere kept clear of walls and platforms
    static constexpr float kNearRadius = 0.1f;    // the lens's near plane: what must never be inside geometry

    // How far out from the pivot towards `wanted` a camera-sized sphere gets before it would touch
    // the course (characters, triggers and dead lines do not count).
    static float ClearDistance(Vec3 pivot, Vec3 wanted);

    void StartSpectating();
    void SpectateNext();
    void SpectatePrevious();
    // The runner the camera follows, and its place among the candidates as last rebuilt (-1: none).
    Transform* Watched() const;
    int WatchedIndex() const { return CurrentIndex(); }

    // Defined with the class's code: the fields' types are complete there.
    static void Fields(FieldSet<CameraController>& f);

    void Start() override;
    void Update() override;

private:
    void RebuildSpectateObjects();
    bool WatchingARacer() const;
    // Where the current follow target sits in spectateObjects, or -1.
    int CurrentIndex() const;
    void Watch(Transform* target);
};
