#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraController.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"

// A course host with characters built the way their templates build them.
class CameraFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    Host host;
    Host::Scope scope{host};

    // Root with a kinematic body (so nothing here falls), a capsule, tag "Player", layer 10 and
    // the one controller.
    template <typename Controller>
    Controller& Character(const std::string& name, Vec3 at = {}) {
        GameObject& root = host.CreateGameObject(name);
        root.tag = "Player";
        root.SetLayer(10);
        root.transform().SetPosition(at);
        root.AddComponent<CapsuleCollider>();
        root.AddComponent<Rigidbody>().isKinematic = true;
        return root.AddComponent<Controller>();
    }

    // Another person's copy: with no room every character is ours, so the flag its set-up
    // computed is turned back, as a client that does not own the view would have it.
    Player& RemotePlayer(const std::string& name, Vec3 at = {}) {
        Player& p = Character<Player>(name, at);
        host.Frame(kStep);
        p.isMinePlayer = false;
        return p;
    }

    // The camera holder under a character: the orbiting follow camera aimed at the character,
    // and its controller.
    CameraController& CameraOf(Player& player, GameObject* spectateUI = nullptr) {
        GameObject& holder = host.CreateGameObject(player.gameObject().name + " Camera Holder");
        holder.transform().SetParent(&player.transform(), false);
        GameObject& camera = host.CreateGameObject(player.gameObject().name + " FreeLook");
        camera.tag = "PlayerCamera";
        camera.transform().SetParent(&holder.transform(), false);
        auto& freeLook = camera.AddComponent<FreeLookCamera>();
        freeLook.follow = &player.transform();
        freeLook.lookAt = &player.transform();
        auto& controller = camera.AddComponent<CameraController>();
        controller.parentPlayer = &player;
        controller.spectateUI = spectateUI;
        player.cameraController = &controller;
        player.freeLookCamera = &freeLook;
        return controller;
    }

    VirtualCamera& CourseCamera(const std::string& name, Vec3 at, const std::string& tag = "Untagged") {
        GameObject& o = host.CreateGameObject(name);
        o.tag = tag;
        o.transform().SetPosition(at);
        return o.AddComponent<VirtualCamera>();
    }
};
