#pragma once

#include "engine/Engine.h"
#include "engine/physics/Rigidbody.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btTransform;
class btTypedConstraint;
struct BodyState;

// Holds this object's rigid body to another one, or to the world when connectedBody is empty, at
// `anchor` (in this object's own frame). The constraint is made, from where the transforms put
// the bodies, before the first physics step after both have joined the world (a body joins in
// the step after it came), and dropped while either is away; it comes back when they are.
class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    Vec3 anchor;                   // from the object's centre along its own axes, world units
    bool enableCollision = false;  // the two bodies still collide with each other

    ~Joint() override;

    bool connected() const { return _constraint != nullptr; }

    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

    // The world lets go of a body: the joints on it let go first.
    static void BodyLeaving(btDiscreteDynamicsWorld& world, btRigidBody& body);

protected:
    template <typename T>
    static void JointFields(FieldSet<T>& f) {
        f.Field("connectedBody", &Joint::connectedBody);
        f.Field("anchor", &Joint::anchor);
        f.Field("enableCollision", &Joint::enableCollision);
    }
    // A new constraint (the joint owns it) between the Bullet bodies; frames are in each body's own Bullet frame, with
    // their z axis along `axis`. b is null for a joint to the world.
    virtual btTypedConstraint* Make(btRigidBody& a, btRigidBody* b, const btTransform& frameInA,
                                    const btTransform& frameInB) = 0;
    // The joint's axis in this object's frame (z for joints without one).
    virtual Vec3 Axis() const { return Vec3::Forward(); }

private:
    void Connect();
    void Drop();

    btTypedConstraint* _constraint = nullptr;
    btDiscreteDynamicsWorld* _world = nullptr;
};
