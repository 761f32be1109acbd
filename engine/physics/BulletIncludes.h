#pragma once

// Bullet's headers, for the physics layer's own .cpp files only: the game never sees Bullet types.
// Bullet's headers are not clean under our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#endif
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"

// The host's and Bullet's vectors and quaternions have the same axes and component order.
inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }
