#include "engine/physics/BulletWorld.h"

#include "engine/physics/PhysicsObjectInfo.h"

namespace {

// Which Bullet objects may touch: the layer matrix, bodies never touch themselves, a trigger needs
// a rigid body on one side, a solid contact needs a dynamic body on one side. The proxy's group
// holds the flags below and the layer, its mask the layers this one ignores.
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

// Bullet's solver keeps its working arrays between steps and grows them to the largest step seen;
// room for a full race from the start, so a step late in a round does not reach for the heap.
class RoomySolver final : public btSequentialImpulseConstraintSolver {
public:
    RoomySolver() {
        m_tmpSolverBodyPool.reserve(128);
        m_tmpSolverContactConstraintPool.reserve(512);
        m_tmpSolverContactFrictionConstraintPool.reserve(1024);
        m_orderTmpConstraintPool.reserve(512);
        m_orderFrictionConstraintPool.reserve(1024);
    }
};

}  // namespace

BulletWorld::BulletWorld() {
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<PairDispatcher>(_configuration.get());
    // The same touching distance for every size of shape, rather than one that grows with the shape.
    _dispatcher->setDispatcherFlags(_dispatcher->getDispatcherFlags() &
                                    ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<RoomySolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _configuration.get());
    _filter = std::make_unique<LayerFilter>();
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _world->setGravity(btVector3(0, -9.81f, 0));
    // Static geometry keeps its bounds until we move it ourselves.
    _world->setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() = default;

void BulletWorld::AddObject(btRigidBody& object) {
    const PhysicsObjectInfo& info = *InfoOf(&object);
    _world->addRigidBody(&object, ProxyGroup(info), static_cast<int>(_ignore[static_cast<size_t>(info.layer)]));
    WakeNeighbours(object);
}

void BulletWorld::RemoveObject(btRigidBody& object) {
    WakeNeighbours(object);
    _world->removeRigidBody(&object);
}

void BulletWorld::WakeNeighbours(btCollisionObject& object) {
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

bool BulletWorld::SetIgnoreLayerCollision(int a, int b, bool ignore) {
    uint32_t bitB = 1u << b, bitA = 1u << a;
    auto& rowA = _ignore[static_cast<size_t>(a)];
    auto& rowB = _ignore[static_cast<size_t>(b)];
    if (static_cast<bool>(rowA & bitB) == ignore) return false;
    rowA = ignore ? (rowA | bitB) : (rowA & ~bitB);
    rowB = ignore ? (rowB | bitA) : (rowB & ~bitA);
    return true;
}
