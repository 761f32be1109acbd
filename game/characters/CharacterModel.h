#pragma once

#include <vector>

#include "engine/Engine.h"

#include "engine/animation/Animator.h"
class Collider;
class FreeLookCamera;
class Race;
class Player;

// The visible body of a character or a lobby figure: spawns the skin, owns its animator, switches
// the local player's ragdoll, takes the flight pose, holds the ragdoll still while a vehicle is
// ridden and lets bots and lobby figures fidget while no race runs.
class CharacterModel : public Component {
public:
    // Ragdoll parts sit on their own layer, which neither characters nor other parts touch: the
    // parts lie inside the character's capsule and against each other.
    static constexpr int RagdollLayer = 11;
    static constexpr int CharacterLayer = 10;

    Ref<Animator> characterAnimator;
    Ref<Player> player;
    std::vector<Ref<Collider>> colliders;
    Ref<Transform> ragdollCameraLookPos;
    Ref<Transform> previousCameraLookPos;
    Ref<FreeLookCamera> freeLookCamera;
    Ref<Race> race;
    std::vector<Template> skins;
    Ref<GameObject> skin;
    bool spawnProvidedSkin = false;
    int skinIndex = 0;
    bool stayIdle = false;
    bool resetAllTriggers = false;

    Animator* CharacterAnimator() const { return characterAnimator.Get(); }
    // Ragdoll on and off; only the local player's model has one that switches.
    void Enable();
    void Disable();
    void IsRagdolling(bool ragdolling);
    // Lies flat while flung through the air, and stands up again.
    void Fly();
    void UnFly();

    static void Fields(FieldSet<CharacterModel>& f) {
        f.Field("spawnProvidedSkin", &CharacterModel::spawnProvidedSkin);
        f.Field("skinIndex", &CharacterModel::skinIndex);
        f.Method("IsRagdolling", &CharacterModel::IsRagdolling);
    }

    void Awake() override;
    void Update() override;

private:
    bool IsLocalPlayerModel() const;
    int ChooseSkin();
    void SpawnSkin(int index);
    void StripRagdoll(bool deactivateParts);
    // Parts are kinematic unless the ragdoll is on; riding a vehicle holds them kinematic too.
    void ApplyKinematic();
    Task RandomIdleAnimation();
    void ResetIdleTriggers();

    struct Pose {
        Vec3 position;
        Quaternion rotation;
    };

    std::vector<Pose> _restPoses;  // each part's local pose while the animator holds it, by part
    bool _ragdollOn = false;
    bool _heldForVehicle = false;
};
