#include "engine/physics/Joint.h"

#include "engine/physics/BodyState.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

Joint::~Joint() { Drop(); }

void Joint::Start() { Connect(); }

void Joint::FixedUpdate() {
    if (!_constraint) Connect();
}

void Joint::OnDisable() { Drop(); }

void Joint::Connect() {
    Rigidbody* own = GetComponent<Rigidbody>();
    // A body joins Bullet at the step after it came: until then the joint waits (FixedUpdate).
    if (!own || !own->_state || !own->_state->bt || !own->_state->inWorld) return;
    Rigidbody* other = connectedBody.Get();
    if (other && (!other->_state || !other->_state->bt || !other->_state->inWorld)) return;

    BodyState& a = *own->_state;
    // The joint's frame in this object's frame, then in each Bullet body's frame.
    const btTransform local = ToBt(anchor, Quaternion::FromToRotation(Vec3::Forward(), Axis()));
    const btTransform inA = a.offsetInverse * local;
    // From the transforms, not from Bullet: a body code has just moved (a scene's object put in
    // place, a body state used before in another scene) reaches Bullet only at the next step, and
    // a joint made from Bullet's pose would hold it where it was.
    const btTransform world = ToBt(transform().position(), transform().rotation()) * local;
    btTransform inB = world;
    btRigidBody* b = nullptr;
    if (other) {
        b = other->_state->bt.get();
        const Transform& t = other->transform();
        inB = (ToBt(t.position(), t.rotation()) * other->_state->offset).inverse() * world;
    }
    _constraint = Make(*a.bt, b, inA, inB);
    if (!_constraint) return;
    _constraint->setUserConstraintPtr(this);
    _world = &host().System<PhysicsWorld>().scene().bullet().world();
    _world->addConstraint(_constraint, !enableCollision);
    a.bt->activate(true);
    if (b) b->activate(true);
}

void Joint::Drop() {
    if (!_constraint) return;
    if (_world) _world->removeConstraint(_constraint);
    delete _constraint;
    _constraint = nullptr;
    _world = nullptr;
}

void Joint::BodyLeaving(btDiscreteDynamicsWorld& /*world*/, btRigidBody& body) {
    for (int i = body.getNumConstraintRefs() - 1; i >= 0; --i) {
        btTypedConstraint* c = body.getConstraintRef(i);
        // Only joints make constraints; a joint's pointer is kept on its constraint.
        void* owner = c->getUserConstraintPtr();
        if (owner && owner != reinterpret_cast<void*>(-1)) static_cast<Joint*>(owner)->Drop();
    }
}
