/*
 * Builds a character's visible body and switches it between animation and ragdoll. Awake spawns
 * the skin first, because the ragdoll parts, their rest poses and the animator are taken from what
 * then hangs below this object. Models without a Player lose their ragdoll there. For the local
 * player, CharacterMovement calls Enable or Disable at every physics step, so both must bear being
 * repeated. Update handles the vehicle hold and the idle fidgets.
 */
#include "game/characters/CharacterModel.h"

#include <string>

#include <fmt/core.h>

#include "engine/animation/Animator.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CharacterMovement.h"
#include "game/characters/Player.h"
#include "game/characters/Race.h"
#include "game/flow/GameValuesManager.h"

namespace {
// A number from 1 to kIdleVariations is appended. CharacterMovement builds its boost trick
// triggers, 1 to 3, with the same prefix on this animator.
constexpr const char* kIdleTrigger = "anim_ver";
constexpr int kIdleVariations = 6;

Rigidbody* PartBody(const Collider& part) { return part.GetComponent<Rigidbody>(); }
}  // namespace

void CharacterModel::Awake() {
    skins = Resources::LoadAll("Skins");

    player = GetComponentInParent<Player>();
    if (player) {
        spawnProvidedSkin = true;
        if (GameValuesManager::Instance) skinIndex = GameValuesManager::Instance->skinIndex;
        else Debug::LogWarning("CharacterModel: there are no game values; the player gets the template's skin");
    }
    if (int index = ChooseSkin(); index >= 0) SpawnSkin(index);

    for (Collider* part : gameObject().GetComponentsInChildren<Collider>()) {
        colliders.emplace_back(part);
        // Pushed together with the collider: Disable finds a part's pose by its index in
        // colliders, so the two vectors must keep the same length and order.
        _restPoses.push_back({part->transform().localPosition(), part->transform().localRotation()});
    }
    freeLookCamera = FindObjectOfType<FreeLookCamera>();
    if (freeLookCamera) previousCameraLookPos = freeLookCamera->lookAt;

    // A lobby figure has neither a Player nor a CharacterMovement above it; it is stripped too,
    // but its parts stay active.
    const bool bot = !player && GetComponentInParent<CharacterMovement>() != nullptr;
    if (!player) {
        StripRagdoll(bot);
    } else {
        Physics::IgnoreLayerCollision(CharacterLayer, RagdollLayer);
        Physics::IgnoreLayerCollision(RagdollLayer, RagdollLayer);
    }
    // The ragdoll has not been on yet, so this sets triggers, kinematic bodies and the animator
    // without writing any rest pose.
    Disable();
    race = FindObjectOfType<Race>();
}

int CharacterModel::ChooseSkin() {
    const int count = static_cast<int>(skins.size());
    if (count == 0) {
        Debug::LogError(
            fmt::format("CharacterModel on \"{}\": the resource folder \"Skins\" is empty", gameObject().name));
        return -1;
    }
    // The upper end is exclusive: with 4 skins the draw gives 0 to 3. A provided index of 5 would
    // fall back to skin 0 below.
    int index = spawnProvidedSkin ? skinIndex : Random::Range(0, count);
    if (index < 0 || index >= count) {
        Debug::LogError(fmt::format("CharacterModel on \"{}\": there is no skin {} (there are {}); using skin 0",
                                    gameObject().name, index, count));
        index = 0;
    }
    return index;
}

void CharacterModel::SpawnSkin(int index) {
    GameObject* made = Instantiate(skins[static_cast<size_t>(index)], transform().position(), transform().rotation(),
                                   &transform());
    if (!made) return;
    made->transform().SetLocalPosition(Vec3::Zero());
    made->transform().SetLocalRotation(Quaternion::Identity());
    skin = made;
    Animator* animator = made->GetComponent<Animator>();
    characterAnimator = animator ? animator : made->GetComponentInChildren<Animator>(true);
    if (!characterAnimator) Debug::LogError(fmt::format("CharacterModel: the skin \"{}\" has no Animator", made->name));
}

// Removes joint, collider and body from each part, the joint before the body it is attached to.
// The entries stay in colliders and read as empty once their parts are gone, which is why the
// loops over it test each one.
void CharacterModel::StripRagdoll(bool deactivateParts) {
    if (deactivateParts)
        for (auto& part : colliders)
            if (part) part->gameObject().SetActive(false);
    for (auto& part : colliders) {
        if (!part) continue;
        Rigidbody* body = PartBody(*part);
        if (body) body->Sleep();
        part->SetIsTrigger(true);
        if (auto* joint = part->GetComponent<Joint>()) Destroy(*joint);
        Destroy(*part);
        if (body) Destroy(*body);
    }
}

bool CharacterModel::IsLocalPlayerModel() const { return player && player->IsMinePlayer(); }

// The one place that combines both flags: a part moves freely only with the ragdoll on and no
// vehicle hold. Change a flag first, then call this.
void CharacterModel::ApplyKinematic() {
    for (auto& part : colliders)
        if (part)
            if (Rigidbody* body = PartBody(*part)) body->isKinematic = !_ragdollOn || _heldForVehicle;
}

void CharacterModel::Enable() {
    if (!IsLocalPlayerModel()) return;
    // A running animator would keep writing the pose over what physics does to the parts.
    if (characterAnimator) characterAnimator->SetEnabled(false);
    _ragdollOn = true;
    ApplyKinematic();
    Rigidbody* root = player->GetComponent<Rigidbody>();
    for (auto& part : colliders) {
        if (!part) continue;
        part->SetIsTrigger(false);
        if (part->CompareTag("Chest")) {
            // Enable is repeated while the character stumbles, so the chest is given the root
            // body's velocity again at each step, not just at the start of the fall.
            if (Rigidbody* body = PartBody(*part); body && root) body->SetVelocity(root->velocity());
        }
        if (part->CompareTag("RagdollCameraLookPos")) {
            Transform& look = part->transform();
            if (!ragdollCameraLookPos) ragdollCameraLookPos = &look;
            if (freeLookCamera) {
                // On a repeated call the camera already looks at the ragdoll part; saving that
                // would lose the target Disable has to give back.
                if (freeLookCamera->lookAt && freeLookCamera->lookAt.Get() != &look)
                    previousCameraLookPos = freeLookCamera->lookAt;
                freeLookCamera->lookAt = &look;
            }
        }
    }
}

void CharacterModel::Disable() {
    if (!IsLocalPlayerModel()) return;
    // Only the first call after a ragdoll restores the poses; doing it at each step would
    // overwrite the animated ones.
    const bool wasOn = _ragdollOn;
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider* part = colliders[i].Get();
        if (!part) continue;
        if (Rigidbody* body = PartBody(*part)) body->SetVelocity(Vec3::Zero());
        part->SetIsTrigger(true);
        // The animator owns the pose again: the parts go back to where the body holds them.
        if (wasOn) {
            part->transform().SetLocalPosition(_restPoses[i].position);
            part->transform().SetLocalRotation(_restPoses[i].rotation);
        }
    }
    _ragdollOn = false;
    ApplyKinematic();
    if (characterAnimator) characterAnimator->SetEnabled(true);
    // Done on every call, not just after a ragdoll, so while previousCameraLookPos is set a target
    // given to this camera elsewhere is replaced at the next one.
    if (previousCameraLookPos && freeLookCamera) freeLookCamera->lookAt = previousCameraLookPos;
}

void CharacterModel::IsRagdolling(bool ragdolling) {
    if (ragdolling) Enable();
    else Disable();
}

void CharacterModel::Fly() {
    transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
    transform().SetLocalPosition(Vec3(0, 0, -0.5f));
}

void CharacterModel::UnFly() {
    // The offset Fly sets marks the flight pose. If Fly left the position at zero, this test would
    // return early and the model would stay lying flat.
    if (transform().localPosition() == Vec3::Zero()) return;
    transform().SetLocalRotation(Quaternion::Identity());
    transform().SetLocalPosition(Vec3::Zero());
}

void CharacterModel::Update() {
    Animator* animator = characterAnimator.Get();
    if (!animator) return;

    if (!colliders.empty() && colliders[0]) {
        // While boosting, the parts are held and the rest of Update is skipped, so no idle
        // animation is requested on a vehicle.
        if (animator->GetBool("IsBoostActive")) {
            if (!_heldForVehicle) {
                _heldForVehicle = true;
                ApplyKinematic();
            }
            return;
        }
        // The end of the boost alone does not release the parts; the hold lasts until the animator
        // has reached Idle or Running.
        if (_heldForVehicle && (animator->IsInState("Idle") || animator->IsInState("Running"))) {
            _heldForVehicle = false;
            ApplyKinematic();
        }
    }

    // With a race in the scene, figures fidget only while it is not in progress; without one,
    // whenever they stand idle. A player's model does neither.
    const bool idle = animator->IsInState("Idle");
    if (race && race->gameState != race->GameInProgress && idle && !stayIdle && !player) RandomIdleAnimation();
    else ResetIdleTriggers();
    if (!race && idle && !stayIdle && !player) RandomIdleAnimation();
}

Task CharacterModel::RandomIdleAnimation() {
    Ref<CharacterModel> self = this;
    // Set before the wait, so the Updates that run meanwhile do not start a second request.
    stayIdle = true;
    co_await Delay(Random::Range(1000, 2500));
    // The model may be destroyed during the delay; its members must not be touched before this
    // test.
    if (!self) co_return;
    if (characterAnimator)
        characterAnimator->SetTrigger(fmt::format("{}{}", kIdleTrigger, Random::Range(1, kIdleVariations + 1)));
    stayIdle = false;
}

// Uses characterAnimator without a test: Update calls it only after finding an animator.
void CharacterModel::ResetIdleTriggers() {
    if (resetAllTriggers) return;
    resetAllTriggers = true;
    for (int i = 1; i <= kIdleVariations; ++i) characterAnimator->ResetTrigger(fmt::format("{}{}", kIdleTrigger, i));
}
