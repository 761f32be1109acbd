/*
 * Provides the component types, the shared registry and the content folders that the content tests
 * use. Each type describes itself in a static Fields function, which ties the names used in JSON
 * to members, ranges and operations. The registry is filled once from those descriptions, and the
 * tests pass it to the loader or query it directly. Field names, ranges and enum names show up in
 * expected error messages, so changing them here breaks tests elsewhere.
 */
#pragma once

// Small component types for the content tests, with every kind of field a file can set.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/ComponentTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace content_test {

enum class Mode { Slow, Fast };

// Not a component but a plain struct held in a list. Having its own Fields lets a file set its
// members, and errors reach inside it, as in route[0].wait.
struct Waypoint {
    Vec3 position;
    float wait = 0;
    Ref<GameObject> marker;

    static void Fields(FieldSet<Waypoint>& f) {
        f.Field("position", &Waypoint::position);
        f.Field("wait", &Waypoint::wait, {0, 10});
        f.Field("marker", &Waypoint::marker);
    }
};

class Counter : public Component {
public:
    int count = 0;
    // This and the two members below are missing from Fields, so a file can't set them directly.
    // They change through the operations, which shows whether a call arrived and with what
    // argument.
    int total = 0;
    float last = 0;
    std::string label;

    void Add() { ++count; }
    void AddAmount(int amount) { total += amount; }
    void SetLast(float value) { last = value; }
    // Assigning to a std::string copies the text, so the label doesn't depend on the caller's
    // buffer.
    void SetLabel(std::string_view text) { label = text; }

    static void Fields(FieldSet<Counter>& f) {
        f.Field("count", &Counter::count);
        f.Method("Add", &Counter::Add);
        f.Method("AddAmount", &Counter::AddAmount);
        f.Method("SetLast", &Counter::SetLast);
        f.Method("SetLabel", &Counter::SetLabel);
    }
};

// Registered on its own; references to a Counter and calls to Counter's operations reach it.
class LoudCounter : public Counter {
public:
    static void Fields(FieldSet<LoudCounter>& f) { f.Field("count", &LoudCounter::count); }
};

class Gadget : public Component {
public:
    bool on = false;
    int laps = 0;
    // Registered without a range, so the limits of its type apply: 300 is refused because the
    // field holds 0 to 255.
    uint8_t small = 0;
    float speed = 1;
    double weight = 0;
    std::string label;
    Vec2 offset;
    Vec3 axis;
    Quaternion tilt;
    Color tint = Color::White();
    Mode mode = Mode::Slow;
    std::vector<Mode> modes;
    std::vector<int> steps;
    std::vector<Vec3> points;
    Ref<GameObject> target;
    Ref<Counter> counter;
    Ref<Transform> pivot;
    std::vector<Ref<GameObject>> others;
    Template spawn;
    Sprite icon;
    std::shared_ptr<Material> material;
    std::vector<Waypoint> route;
    Event<> onHit;
    Event<float> onValue;

    // Absent from Fields, so no file can set it. Awake fills it in.
    bool targetSetAtAwake = false;

    static void Fields(FieldSet<Gadget>& f) {
        f.Field("on", &Gadget::on);
        f.Field("laps", &Gadget::laps, {0, 10});
        f.Field("small", &Gadget::small);
        f.Field("speed", &Gadget::speed, {0, 10});
        f.Field("weight", &Gadget::weight);
        f.Field("label", &Gadget::label);
        f.Field("offset", &Gadget::offset);
        f.Field("axis", &Gadget::axis);
        f.Field("tilt", &Gadget::tilt);
        f.Field("tint", &Gadget::tint);
        // The text names are listed by hand, so a new Mode value can't be used in a file until it
        // is added to both Enum lines.
        f.Enum("mode", &Gadget::mode, {{"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
        f.Enum("modes", &Gadget::modes, {{"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
        f.Field("steps", &Gadget::steps);
        f.Field("points", &Gadget::points);
        f.Field("target", &Gadget::target);
        f.Field("counter", &Gadget::counter);
        f.Field("pivot", &Gadget::pivot);
        f.Field("others", &Gadget::others);
        f.Field("spawn", &Gadget::spawn);
        f.Field("icon", &Gadget::icon);
        f.Field("material", &Gadget::material);
        f.Field("route", &Gadget::route);
        f.Field("onHit", &Gadget::onHit);
        f.Field("onValue", &Gadget::onValue);
        f.Method("Hit", &Gadget::Hit);
    }

    void Hit() { onHit.Invoke(); }
    // Records whether the reference was already set when Awake ran. Looking at target later
    // couldn't tell that apart from one filled in afterwards.
    void Awake() override { targetSetAtAwake = static_cast<bool>(target); }
};

// The two types the example in README.md uses.
class Glow : public Component {
public:
    // The default differs from both 1 and 0, so a test that reads either knows that the file or
    // TurnOff set it.
    float brightness = 0.5f;
    Color tint = Color::White();
    Ref<GameObject> bulb;

    void TurnOff() { brightness = 0; }

    static void Fields(FieldSet<Glow>& f) {
        // This range is what gets a brightness of 1.5 refused in the README test.
        f.Field("brightness", &Glow::brightness, {0, 1});
        f.Field("tint", &Glow::tint);
        f.Field("bulb", &Glow::bulb);
        f.Method("TurnOff", &Glow::TurnOff);
    }
};

class Toggle : public Component {
public:
    Event<> onPress;
    static void Fields(FieldSet<Toggle>& f) { f.Field("onPress", &Toggle::onPress); }
};

// Outlives every host in the test program, as the shared registry does in the game.
inline const ComponentTypes& Types() {
    // The lambda runs once, on the first call. The registry is never deleted, so no destructor
    // runs at exit while something might still refer to it.
    static ComponentTypes* types = [] {
        auto* t = new ComponentTypes();
        t->Register<Counter>("Counter");
        t->Register<LoudCounter>("LoudCounter");
        t->Register<Gadget>("Gadget");
        t->Register<Glow>("Glow");
        t->Register<Toggle>("Toggle");
        // An engine component rather than a test type. The case of the misspelt sound name needs
        // it for its clip field.
        t->Register<AudioSource>("AudioSource");
        return t;
    }();
    return *types;
}

// Built from the source folder given at compile time, so the tests don't depend on the directory
// they are started from.
inline std::filesystem::path TestContent() {
    return std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "tests/engine/content/content";
}
inline std::filesystem::path TestOverlay() {
    return std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "tests/engine/content/overlay";
}

}  // namespace content_test
