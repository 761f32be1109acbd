#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/core.h>

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Bullet keeps a contact point while the shapes are closer than this; such a pair counts as touching.
constexpr float kContactBreakingThreshold = 0.02f;
// Below these speeds for Bullet's deactivation time a body may sleep.
constexpr float kSleepLinearSpeed = 0.2f;
constexpr float kSleepAngularSpeed = 0.2f;
constexpr float kMinimumMass = 1e-7f;
constexpr float kMinimumExtent = 1e-4f;

using Placement = ColliderState::Placement;

const PhysicsObjectInfo* InfoOf(const btCollisionObject* o) {
    return static_cast<const PhysicsObjectInfo*>(o->getUserPointer());
}

// Which Bullet objects may touch: the layer matrix, bodies never touch themselves, a trigger needs
// a rigid body on one side, a solid contact needs a dynamic body on one side. What the filter needs
// is kept in each proxy's group and mask, so most pairs are decided without leaving the proxies:
// the group holds the flags below and the layer, the mask the layers this one ignores.
enum ProxyFlags : int {
    kCollides = 1 << 0,
    kDynamic = 1 << 1,
    kHasBody = 1 << 2,
    kTrigger = 1 << 3,
};
constexpr int kLayerShift = 8;

int ProxyGroup(const PhysicsObjectInfo& info) {
    return (info.collides ? kCollides : 0) | (info.dynamic ? kDynamic : 0) | (info.body ? kHasBody : 0) |
           (info.trigger ? kTrigger : 0) | (info.layer << kLayerShift);
}

class LayerFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const int g0 = p0->m_collisionFilterGroup, g1 = p1->m_collisionFilterGroup;
        if (!(g0 & g1 & kCollides)) return false;
        if ((static_cast<uint32_t>(p0->m_collisionFilterMask) >> ((g1 >> kLayerShift) & 31)) & 1u) return false;
        const int either = g0 | g1;
        if (!(either & ((either & kTrigger) ? kHasBody : kDynamic))) return false;
        if (g0 & g1 & kHasBody) {
            const PhysicsObjectInfo* a = InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
            const PhysicsObjectInfo* b = InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
            if (a->body == b->body) return false;
        }
        return true;
    }
};

bool Near(const btTransform& a, const btTransform& b) {
    constexpr btScalar tolerance = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a.getBasis()[r][c] - b.getBasis()[r][c]) > tolerance) return false;
    return true;
}

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

btScalar Volume(const ColliderState& c) {
    btVector3 min, max;
    c.shape->getAabb(btTransform::getIdentity(), min, max);
    btVector3 d = max - min;
    return std::max(d.x() * d.y() * d.z(), btScalar(1e-9));
}

btVector3 FreezeMask(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    return {HasAll(c, x) ? 0.0f : 1.0f, HasAll(c, y) ? 0.0f : 1.0f, HasAll(c, z) ? 0.0f : 1.0f};
}
btVector3 LinearMask(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return FreezeMask(c, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ);
}
btVector3 AngularMask(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return FreezeMask(c, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ);
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

btTransform TransformPose(const Transform& t) { return ToBt(t.position(), t.rotation()); }

// Most physics objects are roots, whose world stamp is their own. Re-parenting touches the
// transform itself, so a root whose own stamp has not changed is still a root.
uint64_t StampOf(const Transform& t) { return t.parent() ? t.WorldChangeStamp() : t.LocalChangeStamp(); }
uint64_t StampOf(const Transform& t, bool wasRoot) { return wasRoot ? t.LocalChangeStamp() : t.WorldChangeStamp(); }

}  // namespace

// --- the world

PhysicsScene::PhysicsScene(Host& host) : _host(host) {
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    // The same touching distance for every size of shape, rather than one that grows with the shape.
    _dispatcher->setDispatcherFlags(_dispatcher->getDispatcherFlags() &
                                    ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _configuration.get());
    _filter = std::make_unique<LayerFilter>();
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _world->setGravity(btVector3(0, -9.81f, 0));
    // Static geometry keeps its bounds until we move it ourselves.
    _world->setForceUpdateAllAabbs(false);
}

PhysicsScene::~PhysicsScene() {
    // Bullet's world reads its objects while it is destroyed: take them out first.
    for (auto& c : _colliders) {
        if (c->lone && c->lone->isInWorld()) _world->removeRigidBody(c->lone.get());
        c->component->_state = nullptr;
    }
    for (auto& b : _bodies) {
        if (b->inWorld) _world->removeRigidBody(b->bt.get());
        b->component->_state = nullptr;
    }
}

Vec3 PhysicsScene::gravity() const { return FromBt(_world->getGravity()); }

void PhysicsScene::SetGravity(Vec3 g) {
    _world->setGravity(ToBt(g));
    for (auto& b : _bodies) ApplyGravity(*b);
}

void PhysicsScene::IgnoreLayerCollision(int a, int b, bool ignore) {
    uint32_t bitB = 1u << b, bitA = 1u << a;
    auto& rowA = _ignore[static_cast<size_t>(a)];
    auto& rowB = _ignore[static_cast<size_t>(b)];
    bool was = rowA & bitB;
    if (was == ignore) return;
    rowA = ignore ? (rowA | bitB) : (rowA & ~bitB);
    rowB = ignore ? (rowB | bitA) : (rowB & ~bitA);
    // Bullet filters pairs when they first overlap: put every object in again to filter afresh.
    for (auto& c : _colliders)
        if (c->placement == Placement::Lone) {
            RemoveObject(*c->lone);
            AddObject(*c->lone);
        }
    for (auto& body : _bodies)
        if (body->inWorld) {
            RemoveObject(*body->bt);
            AddObject(*body->bt);
        }
}

int PhysicsScene::bulletObjectCount() const { return _world->getNumCollisionObjects(); }

void PhysicsScene::ReportError(const std::string& text) {
    _host.log().Write(LogLevel::Error, text, _host.clock().realtimeSinceStartup);
}

// --- joining and leaving

void PhysicsScene::Add(Rigidbody& rb) {
    auto b = std::make_unique<BodyState>();
    b->component = &rb;
    b->object = &rb.gameObject();
    b->transform = &rb.transform();
    b->order = rb.GetInstanceID();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &_emptyShape, btVector3(1, 1, 1));
    b->bt = std::make_unique<btRigidBody>(info);
    b->bt->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
    b->bt->setLinearVelocity(ToBt(rb._velocity));
    b->bt->setAngularVelocity(ToBt(rb._angularVelocity));
    rb._velocity = {};
    rb._angularVelocity = {};
    b->info.body = b.get();
    b->bt->setUserPointer(&b->info);
    rb._state = b.get();
    _bodyAt.try_emplace(b->transform, b.get());  // an object has one body; a second is left out
    _bodies.push_back(std::move(b));
    _bodiesChanged = true;
}

void PhysicsScene::Remove(Rigidbody& rb) {
    BodyState* b = rb._state;
    if (!b) return;
    for (auto& c : _colliders)
        if (c->body == b) {
            SetPlacement(*c, Placement::None);
            c->body = nullptr;
            c->resolve = true;
        }
    if (b->inWorld) RemoveObject(*b->bt);
    rb._state = nullptr;
    if (auto it = _bodyAt.find(b->transform); it != _bodyAt.end() && it->second == b) _bodyAt.erase(it);
    std::erase_if(_bodies, [&](const std::unique_ptr<BodyState>& p) { return p.get() == b; });
    _bodiesChanged = true;
}

void PhysicsScene::Add(Collider& collider) {
    ColliderState* c = _colliderPool.Take();
    c->component = &collider;
    c->object = &collider.gameObject();
    c->transform = &collider.transform();
    c->order = collider.GetInstanceID();
    c->info.collider = c;
    collider._state = c;
    _colliders.push_back(c);
    _collidersDirty = true;
}

void PhysicsScene::Remove(Collider& collider) {
    ColliderState* c = collider._state;
    if (!c) return;
    SetPlacement(*c, Placement::None);
    collider._state = nullptr;
    std::erase(_colliders, c);
    // The mesh shape refers to the mesh data: let it go first.
    c->shape.reset();
    _colliderPool.Give(c);
    _contacts.Forget(collider);
}

Rigidbody* PhysicsScene::AttachedBodyOf(const Collider& collider) const {
    BodyState* b = FindBody(collider.transform());
    return b ? b->component : nullptr;
}

BodyState* PhysicsScene::FindBody(Transform& t) const {
    if (_bodyAt.empty()) return nullptr;
    for (const Transform* at = &t; at; at = at->parent())
        if (auto it = _bodyAt.find(at); it != _bodyAt.end()) return it->second;
    return nullptr;
}

// --- sync

void PhysicsScene::Sync() {
    // A body switching between kinematic and dynamic may take or drop a mesh collider.
    for (auto& b : _bodies)
        if (b->component->isKinematic != b->kinematic) {
            _collidersDirty = true;
            for (auto& c : _colliders)
                if (c->body == b.get()) c->resolve = true;
        }
    // Queries sync before they look; when no transform or layer has changed anywhere and no
    // collider was added or retuned since the last sync, the colliders have nothing to give.
    if (_host.transformStamp() != _syncedStamp || _collidersDirty || _bodiesChanged) {
        for (ColliderState* state : _colliders) {
            ColliderState& c = *state;
            // Most colliders are world geometry that nothing touches: one look at the stamp and the layer.
            if (StampOf(*c.transform, c.root) == c.seenStamp && c.object->layer() == c.layer && !c.changed &&
                !c.resolve && !_bodiesChanged)
                continue;
            SyncCollider(c);
        }
    }
    _bodiesChanged = false;
    _collidersDirty = false;
    for (size_t i = 0; i < _bodies.size(); ++i) SyncBody(*_bodies[i]);
    _syncedStamp = _host.transformStamp();
}

void PhysicsScene::SyncCollider(ColliderState& c) {
    Transform& t = *c.transform;
    const uint64_t stamp = StampOf(t);
    const bool moved = stamp != c.seenStamp;
    const int layer = c.object->layer();
    c.seenStamp = stamp;
    Collider& comp = *c.component;

    // Re-parenting raises the stamp too, so a moved collider may belong to another body now; a
    // root that stays a root can only gain a body through _bodiesChanged.
    const bool root = !t.parent();
    const bool reparented = moved && !(root && c.root);
    c.root = root;
    if (reparented || c.resolve || _bodiesChanged) {
        c.resolve = false;
        BodyState* body = FindBody(t);
        if (body != c.body) {
            SetPlacement(c, Placement::None);
            c.body = body;
        }
    }
    if (layer != c.layer) {
        c.layer = layer;
        // Bullet filters pairs when they first overlap: a lone object goes in again to be filtered afresh.
        if (c.placement == Placement::Lone) SetPlacement(c, Placement::None);
        // A body keeps the layers of its solids for the queries' first filter.
        if (c.placement == Placement::Solid && c.body) c.body->dirty = true;
    }
    if (c.changed || !c.shapeBuilt) {
        c.changed = false;
        if (comp.isTrigger() != c.trigger) {
            SetPlacement(c, Placement::None);
            c.trigger = comp.isTrigger();
        }
        ColliderShape asked = comp.Shape();
        Vec3 scale = t.lossyScale();
        if (!c.shapeBuilt || !(asked == c.described) || !(scale == c.scale)) {
            SetPlacement(c, Placement::None);
            BuildShape(c, asked, scale);
        }
        float friction = std::sqrt(std::max(0.0f, comp.dynamicFriction()));
        float restitution = std::sqrt(Mathf::Clamp01(comp.bounciness()));
        if (friction != c.friction || restitution != c.restitution) {
            c.friction = friction;
            c.restitution = restitution;
            if (c.placement == Placement::Lone) {
                c.lone->setFriction(friction);
                c.lone->setRestitution(restitution);
            } else if (c.placement == Placement::Solid) {
                c.body->dirty = true;
            }
        }
    } else if (moved) {
        // A new scale comes with a new stamp; the setters flag everything else.
        Vec3 scale = root ? t.localScale() : t.lossyScale();
        if (!(scale == c.scale)) {
            SetPlacement(c, Placement::None);
            BuildShape(c, ColliderShape(c.described), scale);
        }
    }

    Placement wanted = WantedPlacement(c);
    if (wanted != c.placement) {
        SetPlacement(c, wanted);  // placed where the transform is now
        return;
    }
    if (!moved) return;
    if (c.placement == Placement::Solid) {
        btTransform local = LocalPoseInBody(c);
        if (!Near(local, c.localPose)) {
            c.localPose = local;
            TakeOut(*c.body);
        }
    } else if (c.placement == Placement::Lone) {
        MoveLone(c);
    }
}

Placement PhysicsScene::WantedPlacement(ColliderState& c) {
    if (!c.shape) return Placement::None;
    if (!c.body || c.trigger) return Placement::Lone;
    if (c.described.kind == ColliderShape::Kind::Mesh && !c.body->component->isKinematic) {
        if (!c.reportedMeshOnDynamicBody)
            ReportError(fmt::format("MeshCollider on \"{}\" belongs to the dynamic Rigidbody on \"{}\": a triangle mesh "
                                    "can only be static or kinematic, so it is left out",
                                    c.component->gameObject().name, c.body->component->gameObject().name));
        c.reportedMeshOnDynamicBody = true;
        return Placement::None;
    }
    return Placement::Solid;
}

void PhysicsScene::SetPlacement(ColliderState& c, Placement placement) {
    if (c.placement == placement) return;
    if (c.placement == Placement::Solid) {
        std::erase(c.body->solids, &c);
        // The body's shape refers to this collider's shape.
        TakeOut(*c.body);
    } else if (c.placement == Placement::Lone) {
        RemoveObject(*c.lone);
        c.lone.reset();
    }
    c.placement = placement;
    if (placement == Placement::Solid) {
        auto& solids = c.body->solids;
        auto at = std::lower_bound(solids.begin(), solids.end(), &c,
                                   [](const ColliderState* x, const ColliderState* y) { return x->order < y->order; });
        solids.insert(at, &c);
        c.localPose = LocalPoseInBody(c);
        TakeOut(*c.body);
    } else if (placement == Placement::Lone) {
        BuildLone(c);
    }
}

void PhysicsScene::BuildShape(ColliderState& c, const ColliderShape& described, Vec3 scale) {
    c.described = described;
    c.scale = scale;
    c.shapeBuilt = true;
    c.shape.reset();
    c.meshData.reset();
    c.reportedMeshOnDynamicBody = false;
    const Vec3 s = Abs(scale);
    const std::string& name = c.component->gameObject().name;
    switch (described.kind) {
        case ColliderShape::Kind::None: break;
        case ColliderShape::Kind::Box: {
            Vec3 half = Vec3::Max(Vec3::Scale(Abs(described.size), s) * 0.5f, Vec3(kMinimumExtent, kMinimumExtent, kMinimumExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet rounds a box's edges by its margin; keep that small next to the box.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            c.shape = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere: {
            float r = std::fabs(described.radius) * std::max({s.x, s.y, s.z});
            c.shape = std::make_unique<btSphereShape>(std::max(r, kMinimumExtent));
            break;
        }
        case ColliderShape::Kind::Capsule: {
            int axis = described.direction;
            if (axis < 0 || axis > 2) {
                ReportError(fmt::format("CapsuleCollider on \"{}\": direction {} is not 0 (x), 1 (y) or 2 (z); using y",
                                        name, axis));
                axis = 1;
            }
            float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(std::fabs(described.radius) * across, kMinimumExtent);
            float cylinder = std::max(0.0f, std::fabs(described.height) * s[axis] - 2 * r);
            if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            if (!described.mesh) {
                auto* mesh = dynamic_cast<MeshCollider*>(c.component);
                if (mesh && !mesh->mesh().empty())
                    ReportError(fmt::format("MeshCollider on \"{}\": there is no built-in mesh named \"{}\" "
                                            "(there are Cube, Plane and Quad)", name, mesh->mesh()));
                else
                    ReportError(fmt::format("MeshCollider on \"{}\" has no mesh: name a built-in one (Cube, Plane, "
                                            "Quad) or call SetMesh", name));
                break;
            }
            if (described.mesh->triangles.empty()) break;
            auto data = std::make_unique<btTriangleMesh>(true, false);
            const auto& v = described.mesh->vertices;
            const auto& tri = described.mesh->triangles;
            // The scale is baked into the vertices; a new scale rebuilds the mesh.
            auto at = [&](size_t i) { return ToBt(Vec3::Scale(scale, v[static_cast<size_t>(tri[i])])); };
            for (size_t i = 0; i + 2 < tri.size(); i += 3) data->addTriangle(at(i), at(i + 1), at(i + 2), false);
            c.shape = std::make_unique<btBvhTriangleMeshShape>(data.get(), true);
            c.meshData = std::move(data);
            break;
        }
    }
}

btTransform PhysicsScene::ColliderWorldPose(const ColliderState& c) const {
    const Transform& t = *c.transform;
    if (c.root) {
        const Quaternion q = t.localRotation();
        return ToBt(t.localPosition() + q * Vec3::Scale(t.localScale(), c.described.center), q);
    }
    return ToBt(t.TransformPoint(c.described.center), t.rotation());
}

btTransform PhysicsScene::LocalPoseInBody(const ColliderState& c) const {
    const Transform& bodyTransform = *c.body->transform;
    // On the body's own object the pose is exact, so code moving the body never looks like a
    // collider moving within it.
    if (c.transform == &bodyTransform)
        return btTransform(btQuaternion::getIdentity(), ToBt(Vec3::Scale(c.scale, c.described.center)));
    return TransformPose(bodyTransform).inverse() * ColliderWorldPose(c);
}

void PhysicsScene::BuildLone(ColliderState& c) {
    // World geometry that code has moved, and triggers that ride on a body, move as kinematic objects
    // so that Bullet gives them the velocity of their move.
    const bool kinematic = c.body || c.everMoved;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = ColliderWorldPose(c);
    c.lone = std::make_unique<btRigidBody>(info);
    int flags = c.lone->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.lone->setCollisionFlags(flags);
    if (kinematic) c.lone->setActivationState(DISABLE_DEACTIVATION);
    c.lone->setFriction(c.friction);
    c.lone->setRestitution(c.restitution);
    c.loneKinematic = kinematic;
    c.info = PhysicsObjectInfo{c.body, &c, c.layer, c.trigger, false, true};
    c.lone->setUserPointer(&c.info);
    AddObject(*c.lone);
}

void PhysicsScene::MoveLone(ColliderState& c) {
    if (!c.loneKinematic) {
        // Static geometry that code moves acts as a kinematic object from now on. The old pose stays
        // as Bullet's last one, so this first move has its velocity too.
        RemoveObject(*c.lone);
        int flags = (c.lone->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
        c.lone->setCollisionFlags(flags);
        c.lone->forceActivationState(DISABLE_DEACTIVATION);
        c.loneKinematic = true;
        c.everMoved = true;
        AddObject(*c.lone);
    }
    c.lone->setWorldTransform(ColliderWorldPose(c));
    Moved(*c.lone);
}

void PhysicsScene::TakeOut(BodyState& b) {
    if (b.inWorld) {
        RemoveObject(*b.bt);
        b.inWorld = false;
    }
    b.dirty = true;
}

void PhysicsScene::SyncBody(BodyState& b) {
    Rigidbody& rb = *b.component;
    Transform& t = *b.transform;
    const uint64_t stamp = StampOf(t, b.root);
    if (rb.isKinematic != b.kinematic || b.object->layer() != b.layer) TakeOut(b);
    if (b.dirty) {
        RebuildBody(b);
        b.seenStamp = StampOf(t);
        b.root = !t.parent();
        return;
    }
    if (!b.kinematic && rb.mass != b.mass) ApplyMass(b);
    if (rb.useGravity != b.useGravity) ApplyGravity(b);
    if (rb.constraints != b.constraints) ApplyConstraints(b);
    if (stamp != b.seenStamp) {
        b.seenStamp = StampOf(t);
        b.root = !t.parent();
        btTransform pose = TransformPose(t) * b.offset;
        b.bt->setWorldTransform(pose);
        // A kinematic body keeps its last pose as Bullet's previous one and gets the move's velocity.
        if (!b.kinematic) {
            b.bt->setInterpolationWorldTransform(pose);
            b.bt->activate(true);
        }
        Moved(*b.bt);
    }
}

void PhysicsScene::RebuildBody(BodyState& b) {
    if (b.inWorld) RemoveObject(*b.bt);
    Rigidbody& rb = *b.component;
    const bool wasKinematic = b.kinematic;
    b.kinematic = rb.isKinematic;
    b.layer = b.object->layer();

    auto oldCompound = std::move(b.compound);
    btCollisionShape* shape = &_emptyShape;
    b.offset = btTransform::getIdentity();
    if (b.solids.size() == 1) {
        shape = b.solids[0]->shape.get();
        b.offset = b.solids[0]->localPose;
    } else if (b.solids.size() > 1) {
        // The centre of mass is the volume-weighted middle of the colliders.
        btVector3 centre(0, 0, 0);
        btScalar total = 0;
        for (ColliderState* s : b.solids) {
            btScalar v = Volume(*s);
            centre += s->localPose.getOrigin() * v;
            total += v;
        }
        b.offset = btTransform(btQuaternion::getIdentity(), centre / total);
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        btTransform toCentre = b.offset.inverse();
        for (ColliderState* s : b.solids) b.compound->addChildShape(toCentre * s->localPose, s->shape.get());
        shape = b.compound.get();
    }
    b.offsetInverse = b.offset.inverse();
    b.bt->setCollisionShape(shape);
    oldCompound.reset();

    b.info = PhysicsObjectInfo{&b, nullptr, b.layer, false, !b.kinematic, !b.solids.empty()};
    b.info.solidLayers = 0;
    for (ColliderState* s : b.solids) b.info.solidLayers |= 1u << s->layer;
    float friction = b.solids.empty() ? std::sqrt(0.6f) : b.solids[0]->friction;
    float restitution = b.solids.empty() ? 0.0f : b.solids[0]->restitution;
    b.bt->setFriction(friction);
    b.bt->setRestitution(restitution);

    if (b.kinematic != wasKinematic) {
        b.bt->setLinearVelocity(btVector3(0, 0, 0));
        b.bt->setAngularVelocity(btVector3(0, 0, 0));
    }
    ApplyMass(b);
    ApplyConstraints(b);
    btTransform pose = TransformPose(*b.transform) * b.offset;
    b.bt->setWorldTransform(pose);
    b.bt->setInterpolationWorldTransform(pose);
    if (b.kinematic) b.bt->forceActivationState(DISABLE_DEACTIVATION);
    else b.bt->forceActivationState(ACTIVE_TAG);
    AddObject(*b.bt);
    ApplyGravity(b);  // after joining: Bullet gives a joining body the world's gravity
    b.inWorld = true;
    b.dirty = false;
}

void PhysicsScene::ApplyMass(BodyState& b) {
    b.mass = b.component->mass;
    if (b.kinematic) {
        b.bt->setMassProps(0, btVector3(0, 0, 0));
    } else {
        float mass = std::max(b.mass, kMinimumMass);
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of radius 0.5
        else
            b.bt->getCollisionShape()->calculateLocalInertia(mass, inertia);
        b.bt->setMassProps(mass, inertia);
    }
    // setMassProps marks a massless body static; we say what it is.
    int flags = b.bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.bt->setCollisionFlags(flags);
    b.bt->updateInertiaTensor();
    ApplyGravity(b);  // Bullet keeps gravity as a force, which depends on the mass
}

void PhysicsScene::ApplyGravity(BodyState& b) {
    b.useGravity = b.component->useGravity;
    int flags = b.bt->getFlags();
    b.bt->setFlags(b.useGravity ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY));
    b.bt->setGravity(b.useGravity && !b.kinematic ? _world->getGravity() : btVector3(0, 0, 0));
}

void PhysicsScene::ApplyConstraints(BodyState& b) {
    b.constraints = b.component->constraints;
    b.bt->setLinearFactor(LinearMask(b.constraints));
    b.bt->setAngularFactor(AngularMask(b.constraints));
}

void PhysicsScene::AddObject(btRigidBody& object) {
    const PhysicsObjectInfo& info = *InfoOf(&object);
    _world->addRigidBody(&object, ProxyGroup(info), static_cast<int>(_ignore[static_cast<size_t>(info.layer)]));
    WakeNeighbours(object);
}

void PhysicsScene::Moved(btRigidBody& object) { _staleBounds.push_back(&object); }

void PhysicsScene::RefreshBounds() {
    for (btCollisionObject* o : _staleBounds) _world->updateSingleAabb(o);
    _staleBounds.clear();
}

void PhysicsScene::RemoveObject(btRigidBody& object) {
    std::erase(_staleBounds, &object);
    WakeNeighbours(object);
    _world->removeRigidBody(&object);
}

void PhysicsScene::WakeNeighbours(btCollisionObject& object) {
    // Bodies resting on something that appears, changes or goes must notice; Bullet would leave them asleep.
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    btBroadphasePairArray& pairs = _broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& p = pairs[i];
        btBroadphaseProxy* other = p.m_pProxy0 == proxy ? p.m_pProxy1 : (p.m_pProxy1 == proxy ? p.m_pProxy0 : nullptr);
        if (!other) continue;
        auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
        if (!o->isStaticOrKinematicObject()) o->activate(true);
    }
}

// --- the step

void PhysicsScene::Step(float dt) {
    Sync();
    ApplyQueued(dt);
    // Bullet updates the bounds of everything that moves.
    _staleBounds.clear();
    // Exactly one step of dt: the host runs the fixed-step loop.
    _world->stepSimulation(dt, 0, dt);
    WriteBack(dt);
    GatherContacts();
}

void PhysicsScene::ApplyQueued(float dt) {
    const btVector3 zero(0, 0, 0);
    for (auto& owned : _bodies) {
        BodyState& b = *owned;
        if (b.inWorld && (b.movePosition || b.moveRotation)) {
            btTransform object = ObjectPoseOf(b);
            if (b.movePosition) object.setOrigin(*b.movePosition);
            if (b.moveRotation) object.setRotation(*b.moveRotation);
            btTransform pose = object * b.offset;
            b.bt->setWorldTransform(pose);
            if (!b.kinematic) {
                b.bt->setInterpolationWorldTransform(pose);
                b.bt->activate(true);
            }
            b.movedThisStep = true;
        }
        if (b.inWorld && !b.kinematic) {
            const btScalar invMass = 1 / std::max(b.mass, kMinimumMass);
            btVector3 dv = (b.force * invMass + b.acceleration) * dt + b.impulse * invMass + b.velocityChange;
            btVector3 dw = b.bt->getInvInertiaTensorWorld() * (b.torque * dt + b.angularImpulse) +
                           b.angularAcceleration * dt + b.angularVelocityChange;
            if (!dv.fuzzyZero() || !dw.fuzzyZero()) b.bt->activate(true);
            // Frozen axes take no velocity, whatever code set.
            btVector3 v = (b.bt->getLinearVelocity() + dv) * LinearMask(b.constraints);
            btVector3 w = (b.bt->getAngularVelocity() + dw) * AngularMask(b.constraints);
            b.bt->setLinearVelocity(v);
            b.bt->setAngularVelocity(w);
            b.stepStartVelocity = v;
        }
        b.force = b.acceleration = b.impulse = b.velocityChange = zero;
        b.torque = b.angularAcceleration = b.angularImpulse = b.angularVelocityChange = zero;
        b.movePosition.reset();
        b.moveRotation.reset();
    }
}

void PhysicsScene::WriteBack(float dt) {
    _writeBack.clear();
    for (auto& b : _bodies)
        if (b->inWorld && ((!b->kinematic && b->bt->isActive()) || b->movedThisStep)) _writeBack.push_back(b.get());
    // Parents first, so that a body below another ends where Bullet put it.
    bool nested = false;
    for (BodyState* b : _writeBack) nested = nested || b->transform->parent();
    if (nested)
        std::stable_sort(_writeBack.begin(), _writeBack.end(), [](const BodyState* x, const BodyState* y) {
            return Depth(*x->transform) < Depth(*y->transform);
        });

    for (BodyState* b : _writeBack) {
        Rigidbody& rb = *b->component;
        Transform& t = *b->transform;
        if (!b->kinematic && !b->movedThisStep && HasAll(b->constraints, RigidbodyConstraints::FreezeRotation)) {
            // The transform keeps its rotation exactly; Bullet's copy turns by rounding at most.
            t.SetPosition(FromBt(b->bt->getWorldTransform()(b->offsetInverse.getOrigin())));
        } else {
            btTransform object = ObjectPoseOf(*b);
            t.SetPositionAndRotation(FromBt(object.getOrigin()), FromBt(object.getRotation()));
        }
        b->movedThisStep = false;
        if (b->kinematic) continue;

        // Drag as game engines apply it, in place of Bullet's damping.
        btVector3 v = b->bt->getLinearVelocity() * (1 / (1 + std::max(0.0f, rb.drag) * dt));
        btVector3 w = b->bt->getAngularVelocity() * (1 / (1 + std::max(0.0f, rb.angularDrag) * dt));
        const btScalar maxW = std::max(0.0f, rb.maxAngularVelocity);
        if (w.length2() > maxW * maxW) w *= maxW / w.length();
        b->bt->setLinearVelocity(v * LinearMask(b->constraints));
        b->bt->setAngularVelocity(w * AngularMask(b->constraints));
    }
    // Our own write-back is not a move by code.
    for (BodyState* b : _writeBack) {
        b->seenStamp = StampOf(*b->transform);
        b->root = !b->transform->parent();
        for (ColliderState* s : b->solids) {
            s->seenStamp = StampOf(*s->transform);
            s->root = !s->transform->parent();
        }
    }
}

ColliderState* PhysicsScene::StateAt(const PhysicsObjectInfo& info, int childIndex) const {
    if (info.collider) return info.collider;
    if (!info.body || info.body->solids.empty()) return nullptr;
    const auto& solids = info.body->solids;
    if (solids.size() > 1 && childIndex >= 0 && static_cast<size_t>(childIndex) < solids.size())
        return solids[static_cast<size_t>(childIndex)];
    return solids[0];
}

btVector3 PhysicsScene::VelocityOf(const PhysicsObjectInfo& info) const {
    if (info.body && !info.body->kinematic) return info.body->stepStartVelocity;
    if (info.body) return info.body->bt->getLinearVelocity();
    if (info.collider && info.collider->lone) return info.collider->lone->getLinearVelocity();
    return btVector3(0, 0, 0);
}

void PhysicsScene::GatherContacts() {
    _touches.clear();
    _points.clear();
    auto sleeping = [](const PhysicsObjectInfo& i, bool& anyDynamic) {
        if (!i.body || i.body->kinematic) return true;
        anyDynamic = true;
        return i.body->bt->getActivationState() == ISLAND_SLEEPING;
    };

    // One touch per run of points of one collider pair in one manifold; a pair spread over several
    // manifolds (compounds) is merged below.
    const int manifolds = _dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        if (count == 0) continue;
        const PhysicsObjectInfo* info0 = InfoOf(manifold->getBody0());
        const PhysicsObjectInfo* info1 = InfoOf(manifold->getBody1());
        if (!info0 || !info1) continue;
        ContactTracker::Touch* current = nullptr;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            ColliderState* s0 = StateAt(*info0, pt.m_index0);
            ColliderState* s1 = StateAt(*info1, pt.m_index1);
            if (!s0 || !s1) continue;
            const bool trigger = s0->trigger || s1->trigger;
            // A trigger reports overlap only; a solid pair touches while Bullet keeps a point.
            if (pt.getDistance() > (trigger ? 0.0f : kContactBreakingThreshold)) continue;
            const bool swap = s1->order < s0->order;
            ColliderState* a = swap ? s1 : s0;
            ColliderState* b = swap ? s0 : s1;
            if (!current || current->keyA != a->order || current->keyB != b->order) {
                const PhysicsObjectInfo& ia = swap ? *info1 : *info0;
                const PhysicsObjectInfo& ib = swap ? *info0 : *info1;
                ContactTracker::Touch& t = _touches.emplace_back();
                t.a = a->component;
                t.b = b->component;
                t.keyA = a->order;
                t.keyB = b->order;
                t.bodyA = ia.body ? ia.body->component : nullptr;
                t.bodyB = ib.body ? ib.body->component : nullptr;
                t.trigger = trigger;
                bool anyDynamic = false;
                const bool allAsleep = sleeping(ia, anyDynamic) & sleeping(ib, anyDynamic);
                t.asleep = anyDynamic && allAsleep;
                t.relativeVelocity = FromBt(VelocityOf(ia) - VelocityOf(ib));
                t.firstPoint = static_cast<uint32_t>(_points.size());
                current = &t;
            }
            if (trigger) continue;
            // Bullet's normal points from body 1 to body 0.
            const btVector3 normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            ContactPoint& cp = _points.emplace_back();
            cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = FromBt(normal);
            cp.separation = pt.getDistance();
            ++current->pointCount;
            current->impulse += FromBt(normal * pt.getAppliedImpulse());
        }
    }

    auto byKey = [](const ContactTracker::Touch& x, const ContactTracker::Touch& y) {
        return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
    };
    std::stable_sort(_touches.begin(), _touches.end(), byKey);
    bool repeated = false;
    for (size_t i = 1; i < _touches.size() && !repeated; ++i)
        repeated = _touches[i].keyA == _touches[i - 1].keyA && _touches[i].keyB == _touches[i - 1].keyB;
    if (repeated) {
        std::vector<ContactTracker::Touch> merged;
        std::vector<ContactPoint> points;
        for (const ContactTracker::Touch& t : _touches) {
            const bool same = !merged.empty() && merged.back().keyA == t.keyA && merged.back().keyB == t.keyB;
            if (!same) {
                merged.push_back(t);
                merged.back().firstPoint = static_cast<uint32_t>(points.size());
                merged.back().pointCount = 0;
                merged.back().impulse = {};
            }
            merged.back().pointCount += t.pointCount;
            merged.back().impulse += t.impulse;
            points.insert(points.end(), _points.begin() + t.firstPoint, _points.begin() + t.firstPoint + t.pointCount);
        }
        _touches.swap(merged);
        _points.swap(points);
    }
    _contacts.Update(_touches, _points);
}

// --- queries

bool PhysicsScene::HitTriggers(QueryTriggerInteraction triggers) const {
    switch (triggers) {
        case QueryTriggerInteraction::Collide: return true;
        case QueryTriggerInteraction::Ignore: return false;
        case QueryTriggerInteraction::UseGlobal: break;
    }
    return queriesHitTriggers;
}

bool PhysicsScene::Accepts(const ColliderState& c, int layerMask, bool hitTriggers) const {
    return ((static_cast<uint32_t>(layerMask) >> c.layer) & 1u) && (hitTriggers || !c.trigger);
}

std::vector<Collider*> PhysicsScene::OverlapSphere(Vec3 centre, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (!(radius >= 0)) return out;
    Sync();
    RefreshBounds();
    btSphereShape sphere(std::max(radius, kMinimumExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));

    struct Found final : btCollisionWorld::ContactResultCallback {
        const PhysicsScene* scene;
        const btCollisionObject* probe;
        int mask;
        bool hitTriggers;
        std::vector<ColliderState*> states;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const PhysicsObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!info || !info->collides) return false;
            // A body's solid colliders are no triggers; one whose layers the mask leaves out needs no closer look.
            if (!info->collider) return (static_cast<uint32_t>(mask) & info->solidLayers) != 0;
            return scene->Accepts(*info->collider, mask, hitTriggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0) return 0;
            const bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            const PhysicsObjectInfo* info = InfoOf(other);
            if (!info) return 0;
            ColliderState* s = scene->StateAt(*info, probeFirst ? index1 : index0);
            if (s && scene->Accepts(*s, mask, hitTriggers)) states.push_back(s);
            return 0;
        }
    } found;
    found.scene = this;
    found.probe = &probe;
    found.mask = layerMask;
    found.hitTriggers = HitTriggers(triggers);
    _world->contactTest(&probe, found);

    std::sort(found.states.begin(), found.states.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->order < y->order; });
    found.states.erase(std::unique(found.states.begin(), found.states.end()), found.states.end());
    out.reserve(found.states.size());
    for (ColliderState* s : found.states) out.push_back(s->component);
    return out;
}

std::optional<RaycastHit> PhysicsScene::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) {
    // Far enough for any course, near enough for float precision.
    constexpr float kLongestRay = 1e5f;
    const Vec3 dir = direction.Normalized();
    if (!(maxDistance > 0) || dir == Vec3::Zero()) return std::nullopt;
    Sync();
    RefreshBounds();
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    struct Nearest final : btCollisionWorld::RayResultCallback {
        const PhysicsScene* scene;
        int mask;
        bool hitTriggers;
        ColliderState* hit = nullptr;
        btVector3 normal{0, 0, 0};

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const PhysicsObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!info || !info->collides) return false;
            // A body's solid colliders are no triggers; one whose layers the mask leaves out needs no closer look.
            if (!info->collider) return (static_cast<uint32_t>(mask) & info->solidLayers) != 0;
            return scene->Accepts(*info->collider, mask, hitTriggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const PhysicsObjectInfo* info = InfoOf(r.m_collisionObject);
            // A compound reports its child's index as the triangle index.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderState* s = info ? scene->StateAt(*info, child) : nullptr;
            if (!s || !scene->Accepts(*s, mask, hitTriggers) || r.m_hitFraction >= m_closestHitFraction)
                return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            hit = s;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } nearest;
    nearest.scene = this;
    nearest.mask = layerMask;
    nearest.hitTriggers = HitTriggers(triggers);
    _world->rayTest(from, to, nearest);
    if (!nearest.hit) return std::nullopt;

    RaycastHit hit;
    hit.distance = nearest.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(nearest.normal.normalized());
    hit.collider = nearest.hit->component;
    return hit;
}
