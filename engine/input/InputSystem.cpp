/*
 * Turns one raw sample per frame into key transitions, eased axes, the touch-or-keyboard state and
 * button clicks. SampleInput replaces the stored frame and derives the rest from it and from the
 * previous frame's keys; the queries then read that state until the next sample. An axis lookup
 * tries a value held by the source first, then the key axes, then the pointer, and logs a name
 * that none of them knows.
 */
#include "engine/input/InputSystem.h"

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/core/Mathf.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Button.h"

namespace {

size_t Index(KeyCode key) { return static_cast<size_t>(key); }

// A root object by name, then its descendants by name ("Canvas/Buttons/Play").
GameObject* FindByPath(Host& host, std::string_view path) {
    // Without a slash, find gives npos, so root is the whole path and rest stays empty.
    // "Canvas/Buttons/Play" splits into "Canvas" and "Buttons/Play".
    std::string_view root = path.substr(0, path.find('/'));
    std::string_view rest = root.size() < path.size() ? path.substr(root.size() + 1) : std::string_view{};
    for (auto& object : host.objects()) {
        if (!object || !object->activeInHierarchy() || object->transform().parent() || object->name != root) continue;
        if (rest.empty()) return object.get();
        // A root of the right name without this descendant does not end the search; another root
        // may share the name.
        if (Transform* found = object->transform().Find(rest)) return &found->gameObject();
    }
    return nullptr;
}

}  // namespace

InputSystem::InputSystem(Host& host)
    : _host(host),
      _keyAxes{{{"Horizontal", KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D},
                {"Vertical", KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W}}} {}

InputSystem::~InputSystem() = default;

void InputSystem::SetSource(std::shared_ptr<InputSource> source) { _source = std::move(source); }

// The reference stays valid only while the source is installed or otherwise owned; the next
// SetSource or UseScriptedSource call drops this system's hold on it.
ScriptedInputSource& InputSystem::UseScriptedSource() {
    auto scripted = std::make_shared<ScriptedInputSource>();
    ScriptedInputSource& ref = *scripted;
    _source = std::move(scripted);
    return ref;
}

// The range check comes first because bitset::test throws for an index past its size.
bool InputSystem::GetKey(KeyCode key) const { return key < KeyCode::Count && _frame.keys.test(Index(key)); }
bool InputSystem::GetKeyDown(KeyCode key) const { return key < KeyCode::Count && _down.test(Index(key)); }
bool InputSystem::GetKeyUp(KeyCode key) const { return key < KeyCode::Count && _up.test(Index(key)); }

// Two keys for the same direction count once, and opposite directions held together give 0.
float InputSystem::Raw(const KeyAxis& axis) const {
    float value = 0;
    if (GetKey(axis.positive) || GetKey(axis.altPositive)) value += 1;
    if (GetKey(axis.negative) || GetKey(axis.altNegative)) value -= 1;
    return value;
}

const InputSystem::KeyAxis* InputSystem::FindKeyAxis(std::string_view name) const {
    for (const KeyAxis& axis : _keyAxes)
        if (name == axis.name) return &axis;
    return nullptr;
}

std::optional<float> InputSystem::PointerAxis(std::string_view name) const {
    if (name == "Mouse X") return _frame.pointerDelta.x * pointerAxisScale;
    if (name == "Mouse Y") return _frame.pointerDelta.y * pointerAxisScale;
    return std::nullopt;
}

float InputSystem::GetAxis(std::string_view name) {
    // A value held by the source is returned as it is, without easing.
    if (auto it = _frame.axes.find(name); it != _frame.axes.end()) return it->second;
    if (const KeyAxis* axis = FindKeyAxis(name)) return axis->value;
    if (auto pointer = PointerAxis(name)) return *pointer;
    ReportUnknownAxis(name);
    return 0;
}

float InputSystem::GetAxisRaw(std::string_view name) {
    if (auto it = _frame.axes.find(name); it != _frame.axes.end()) return it->second;
    if (const KeyAxis* axis = FindKeyAxis(name)) return Raw(*axis);
    if (auto pointer = PointerAxis(name)) return *pointer;
    ReportUnknownAxis(name);
    return 0;
}

void InputSystem::Report(LogLevel level, const std::string& text) {
    _host.log().Write(level, text, _host.clock().realtimeSinceStartup);
}

void InputSystem::ReportUnknownAxis(std::string_view name) {
    // emplace reports false for a name already in the set, so an axis read every frame is logged
    // once.
    if (!_reportedAxes.emplace(name).second) return;
    Report(LogLevel::Error, fmt::format("Input axis \"{}\" is not set up (the axes are Horizontal, Vertical, "
                                        "Mouse X and Mouse Y)",
                                        name));
}

void InputSystem::SampleInput() {
    // Copied before the frame is replaced, since both transitions below compare against it. With
    // no source the new frame stays empty, so keys held until now report up once.
    const auto previous = _frame.keys;
    _frame = InputFrame{};
    if (_source) _source->Sample(_frame);
    _down = _frame.keys & ~previous;
    _up = previous & ~_frame.keys;
    // A finger also holds Mouse0 and the mouse says nothing either way; any other key pressed is
    // the keyboard.
    std::bitset<KeyCodeCount> keyboard = _down;
    for (KeyCode mouse : {KeyCode::Mouse0, KeyCode::Mouse1, KeyCode::Mouse2})
        keyboard.reset(static_cast<size_t>(mouse));
    if (keyboard.any()) _keyboardSeen = true;
    // Touch is tested first, so it wins when a finger and a key arrive in the same sample. With
    // neither, the last answer stands.
    if (_frame.touched || (_frame.touchScreen && !_keyboardSeen)) _playsByTouch = true;
    else if (keyboard.any()) _playsByTouch = false;

    const float dt = _host.clock().unscaledDeltaTime;
    for (KeyAxis& axis : _keyAxes) {
        const float target = Raw(axis);
        if (target == 0) {
            axis.value = Mathf::MoveTowards(axis.value, 0, gravity * dt);
            continue;
        }
        // Example with value -0.6, target 1, sensitivity 3 and a step of 0.02 s: snapping restarts
        // from 0 and reaches 0.06 this frame, where easing alone would reach -0.54.
        if (snap && axis.value != 0 && Mathf::Sign(axis.value) != Mathf::Sign(target)) axis.value = 0;
        axis.value = Mathf::MoveTowards(axis.value, target, sensitivity * dt);
    }

    // Comes last so that code run by a click finds this frame's keys and axes already updated.
    ClickButtons();
}

void InputSystem::ClickButtons() {
    for (const std::string& path : _frame.clicks) {
        // Looked up anew for each click, so a path sees what earlier clicks changed in the scene.
        GameObject* object = FindByPath(_host, path);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button) {
            Report(LogLevel::Warning, fmt::format("Input: no active button at \"{}\" to click", path));
            continue;
        }
        button->Click();
    }
}
