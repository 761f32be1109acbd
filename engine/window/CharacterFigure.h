#pragma once

#include <vector>

#include <glm/glm.hpp>

class SkinnedMeshRenderer;

// A character drawn from its skin: the body, head, arms and legs sit on the skin's body parts
// ("Chest", "Chest/Head", "Chest/LeftArm", ...), so a ragdoll shows where physics put them. The
// parts keep their place whether or not they are active (bots' parts are switched off), and
// while the skin's animator runs, arms and legs swing with its "IsRunning" and rise when the
// character leaves the ground.
class CharacterFigure {
public:
    enum class Shape { Sphere, Capsule };
    struct Piece {
        Shape shape;
        glm::mat4 model;
        glm::vec4 color;
        glm::vec3 size;  // for the texture frame
    };

    // Appends the figure's pieces; `time` drives the swing.
    static void Build(SkinnedMeshRenderer& renderer, double time, std::vector<Piece>& out);
};
