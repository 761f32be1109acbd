/*
 * Collects the physics callbacks of the object it is attached to into one list, in the order they
 * arrive. Each callback goes through Add, which stamps the entry with the host's step count, and
 * tests then read the list directly or through Count and Steps.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

// Writes down every contact and trigger notification with the physics step it came in.
class EventRecorder : public Component {
public:
    struct Entry {
        std::string what;   // "CollisionEnter", "TriggerStay", ...
        std::string other;  // the other collider's object
        // Taken from the host's clock while the callback runs, so events of the same step share a
        // number.
        uint64_t step;
        Collision collision;  // contacts only; pointers are not to be followed later
    };
    std::vector<Entry> entries;

    int Count(const std::string& what) const {
        int n = 0;
        // The comparison counts as 1 or 0, and a name that never came gives 0.
        for (auto& e : entries) n += e.what == what;
        return n;
    }
    std::vector<uint64_t> Steps(const std::string& what) const {
        std::vector<uint64_t> steps;
        for (auto& e : entries)
            if (e.what == what) steps.push_back(e.step);
        return steps;
    }

    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c.collider->gameObject().name, c); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.collider->gameObject().name, c); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider->gameObject().name, c); }
    // Trigger callbacks carry no contact data, so their entries hold a default Collision.
    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other.gameObject().name, {}); }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other.gameObject().name, {}); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other.gameObject().name, {}); }

private:
    void Add(const char* what, const std::string& other, const Collision& c) {
        entries.push_back({what, other, host().clock().physicsStepCount, c});
    }
};
