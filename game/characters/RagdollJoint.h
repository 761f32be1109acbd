#pragma once

#include "engine/Engine.h"
#include "engine/physics/Rigidbody.h"

// Holds a ragdoll part to the part it hangs from. The physics layer has no joints, so while both
// bodies are simulated this pulls the part back to its rest place beside the connected body each
// physics step; while the part is kinematic the pose (and so the rest place) comes from the model.
class RagdollJoint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    float stiffness = 0.5f;  // share of the gap to the rest place closed in one physics step

    static void Fields(FieldSet<RagdollJoint>& f) {
        f.Field("connectedBody", &RagdollJoint::connectedBody);
        f.Field("stiffness", &RagdollJoint::stiffness, {0, 1});
    }

    void Awake() override;
    void FixedUpdate() override;

private:
    void TakeRestPlace();

    Vec3 _anchor;  // this part's place in the connected body's frame
};
