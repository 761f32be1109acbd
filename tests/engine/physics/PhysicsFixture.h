/*
 * Gives each physics test a fresh host and short helpers to fill it. Tests build a scene with
 * Make, StaticBox or Ball, then advance it with Steps, and static Physics calls reach this host
 * because the scope makes it current.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

// A host made current for the test, stepped one physics step per frame.
class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    Host host;
    // Declared after host because it is built from it; members are destroyed in reverse order, so
    // the scope ends while the host still exists.
    Host::Scope scope{host};

    // With frames as long as kStep, Steps(50) covers one second.
    void Steps(int count) { host.Frames(count, kStep); }

    GameObject& Make(const std::string& name, Vec3 position, int layer = 0) {
        GameObject& o = host.CreateGameObject(name);
        o.transform().SetPosition(position);
        o.SetLayer(layer);
        return o;
    }
    // Static world geometry.
    BoxCollider& StaticBox(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
        BoxCollider& box = Make(name, position, layer).AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A dynamic ball; gravity on unless said.
    Rigidbody& Ball(const std::string& name, Vec3 position, bool gravity = true, int layer = 0) {
        GameObject& o = Make(name, position, layer);
        o.AddComponent<SphereCollider>();
        Rigidbody& body = o.AddComponent<Rigidbody>();
        body.useGravity = gravity;
        return body;
    }
};
