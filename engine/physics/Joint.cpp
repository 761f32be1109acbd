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
    if (!own || !own->_state || !own->_state->bt) return;
    Rigidbody* other = connectedBody.Get();
    if (other && (!other->_state || !other->_state->bt)) return;

    BodyState& a = *own->_state;
    // The joint's frame in this object's frame, then in each Bullet body's frame.
    const btTransform local = ToBt(anchor, Quaternion::FromToRotation(Vec3::Forward(), Axis()));
    const btTransform inA = a.offsetInverse * local;
    const btTransform world = a.bt->getWorldTransform() * inA;
    btTransform inB = world;
    btRigidBody* b = nullptr;
    if (other) {
        b = other->_state->bt.get();
        inB = b->getWorldTransform().inverse() * world;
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
