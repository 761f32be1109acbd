/*
 * Turns a skinned renderer into a list of scaled spheres and capsules. Build walks kParts, takes
 * each part's position and rotation, adds a limb swing chosen by the animator's state and the
 * time, and appends a Piece; the head brings four more for eyes and pupils. The swing goes into
 * the drawn matrix alone, leaving the part's Transform as it was.
 */
#include "engine/window/CharacterFigure.h"

#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/window/GlmConvert.h"

namespace {

// The left arm and right leg share one swing sign, the other two limbs the opposite, so limbs move
// in diagonal pairs.
struct PartLook {
    const char* path;
    CharacterFigure::Shape shape;
    glm::vec3 size;  // the built-in mesh's scale
    float pivot;     // limbs swing about this height above the part's centre
    float swing;     // +1 or -1: which way the limb swings, 0 for none
    bool arm;
};

// The built-in sphere is 1 across; the capsule 1 tall and 0.5 across.
constexpr PartLook kParts[] = {
    {"Chest", CharacterFigure::Shape::Capsule, {1.15f, 0.78f, 0.85f}, 0, 0, false},
    {"Chest/Head", CharacterFigure::Shape::Sphere, {0.5f, 0.48f, 0.48f}, 0, 0, false},
    {"Chest/LeftArm", CharacterFigure::Shape::Capsule, {0.34f, 0.56f, 0.34f}, 0.25f, 1, true},
    {"Chest/RightArm", CharacterFigure::Shape::Capsule, {0.34f, 0.56f, 0.34f}, 0.25f, -1, true},
    {"Chest/LeftLeg", CharacterFigure::Shape::Capsule, {0.44f, 0.62f, 0.44f}, 0.28f, -1, false},
    {"Chest/RightLeg", CharacterFigure::Shape::Capsule, {0.44f, 0.62f, 0.44f}, 0.28f, 1, false},
};

glm::vec4 Shade(glm::vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

void CharacterFigure::Build(SkinnedMeshRenderer& renderer, double time, std::vector<Piece>& out) {
    Transform& root = renderer.transform();
    auto material = renderer.sharedMaterial();
    const glm::vec4 color = GlmConvert::ToGlm(material ? material->color : Color(0.8f, 0.8f, 0.8f, 1));

    Animator* animator = renderer.GetComponent<Animator>();
    const bool animated = animator && animator->enabled();
    // A parameter the animator lacks reads as not running and standing on the ground.
    const bool running = animated && animator->HasParameter("IsRunning") && animator->GetBool("IsRunning");
    const bool airborne = animated && animator->HasParameter("IsOnGround") && !animator->GetBool("IsOnGround");
    // Each figure keeps its own step, so a crowd does not march in time.
    const auto seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&renderer) >> 4);
    // 11 radians a second is about 1.75 swings. A remainder of 10 starts a figure 3.7 radians
    // ahead.
    const double phase = time * 11.0 + (seed % 97) * 0.37;

    for (const PartLook& look : kParts) {
        Transform* part = root.Find(look.path);
        // A skin without this part is drawn without it.
        if (!part) continue;
        // The part's own scale is left out, so the pivot and eye offsets below are not stretched
        // by it.
        glm::mat4 model = GlmConvert::Model(part->position(), part->rotation(), Vec3::One());
        if (animated && look.swing != 0) {
            float degrees = 0;
            // Squaring the sign raises both arms the same way, while the legs part by 15 degrees
            // each. Being airborne wins over running.
            if (airborne) degrees = look.arm ? 150.0f * look.swing * look.swing : 15.0f * look.swing;
            else if (running) degrees = 40.0f * look.swing * static_cast<float>(std::sin(phase));
            if (degrees != 0) {
                // Read from the last call to the first: the pivot is brought to the origin,
                // turned, and put back, so the shoulder or hip stays still.
                model = glm::translate(model, {0, look.pivot, 0});
                model = glm::rotate(model, glm::radians(degrees), {1, 0, 0});
                model = glm::translate(model, {0, -look.pivot, 0});
            }
        }
        // The head is the only sphere in kParts; another sphere row would get eyes too.
        const bool head = look.shape == Shape::Sphere;
        out.push_back({look.shape, glm::scale(model, look.size), head ? Shade(color, 1.15f) : color, look.size});
        if (head) {
            // Eyes on the side the character faces.
            for (float side : {-1.0f, 1.0f}) {
                // Placed from the unscaled model. The eye reaches z 0.25, just beyond the head's
                // 0.24, and the pupil 0.265, so each shows in front of the last.
                glm::mat4 eye = glm::translate(model, {side * 0.09f, 0.04f, 0.19f});
                out.push_back(
                    {Shape::Sphere, glm::scale(eye, glm::vec3(0.12f)), {0.97f, 0.97f, 0.97f, 1}, glm::vec3(0.12f)});
                glm::mat4 pupil = glm::translate(eye, {0, 0, 0.045f});
                out.push_back(
                    {Shape::Sphere, glm::scale(pupil, glm::vec3(0.06f)), {0.05f, 0.05f, 0.08f, 1}, glm::vec3(0.06f)});
            }
        }
    }
}
