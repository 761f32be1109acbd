/*
 * Runs a state machine over clip time: parameters set by name are tested against transition
 * conditions, and the state playing decides which named events are sent to the object's
 * components. Every name-based entry point passes through Ready, which loads or reloads when the
 * controller name has changed and refuses work without a controller. Update advances the playing
 * states and collects their passed events, settles a finished blend, tries transitions, and
 * dispatches the events last. State and parameter numbers are indices into the loaded controller,
 * so loading one resets the values and playback together.
 */
#include "engine/animation/Animator.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimatorControllers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentTypes.h"

namespace {

// Gives the getters that return a reference something to refer to when there is no state to name.
const std::string NoName;

const char* TypeWord(AnimatorController::ParameterType type) {
    switch (type) {
        case AnimatorController::ParameterType::Float: return "a float";
        case AnimatorController::ParameterType::Int: return "an int";
        case AnimatorController::ParameterType::Bool: return "a bool";
        case AnimatorController::ParameterType::Trigger: return "a trigger";
    }
    return "?";
}

// A wide step at most plays this many loops' events; the rest of a huge step is skipped over.
constexpr long MaxLoopsPerStep = 64;

}  // namespace

// --- loading

bool Animator::Ready() {
    // The name is compared even after a failed load, so a missing controller is looked up and
    // reported once, not on every call. Assigning a different name makes the next call load again.
    if (controller == _loadedName) return _controller != nullptr;
    _loadedName = controller;
    _controller.reset();
    if (controller.empty()) return false;
    auto found = host().System<AnimatorControllers>().Find(controller);
    if (!found) {
        Report(LogLevel::Error, fmt::format("Animator on \"{}\": {}", gameObject().name, found.ErrorMessage()));
        return false;
    }
    _controller = found.Value();
    Restart();
    return true;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> loaded) {
    _controller = std::move(loaded);
    controller = _controller ? _controller->name() : std::string();
    // Matching the names here keeps Ready from looking up a controller made in code by its name
    // and replacing it.
    _loadedName = controller;
    if (_controller) Restart();
}

const AnimatorController* Animator::runtimeController() { return Ready() ? _controller.get() : nullptr; }

void Animator::Restart() {
    // Values are kept in the order of the controller's parameters, so an index from FindParameter
    // also selects the value.
    _values.clear();
    for (const auto& p : _controller->parameters()) _values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    _current = Playing{_controller->defaultState()};
    _next = Playing{};
    _inTransition = false;
}

// --- parameters

int Animator::Find(std::string_view name, Type type) {
    // Must come before the lookup: it may swap the controller and rebuild the values the returned
    // index points into.
    if (!Ready()) return -1;
    const int index = _controller->FindParameter(name);
    if (index < 0) {
        WarnOnce(fmt::format("missing {}", name), fmt::format("Animator on \"{}\": parameter \"{}\" does not exist in "
                                                              "controller \"{}\"",
                                                              gameObject().name, name, controller));
        return -1;
    }
    const Type actual = _controller->parameters()[index].type;
    if (actual != type) {
        WarnOnce(fmt::format("type {}", name), fmt::format("Animator on \"{}\": parameter \"{}\" is {}, not {}",
                                                           gameObject().name, name, TypeWord(actual), TypeWord(type)));
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Find(name, Type::Bool); i >= 0) _values[i].b = value;
}
bool Animator::GetBool(std::string_view name) {
    int i = Find(name, Type::Bool);
    return i >= 0 && _values[i].b;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Find(name, Type::Float); i >= 0) _values[i].f = value;
}
float Animator::GetFloat(std::string_view name) {
    int i = Find(name, Type::Float);
    return i >= 0 ? _values[i].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Find(name, Type::Int); i >= 0) _values[i].i = value;
}
int Animator::GetInteger(std::string_view name) {
    int i = Find(name, Type::Int);
    return i >= 0 ? _values[i].i : 0;
}
void Animator::SetTrigger(std::string_view name) {
    // A trigger shares the bool slot. The type check in Find is what keeps SetBool and GetBool
    // away from it.
    if (int i = Find(name, Type::Trigger); i >= 0) _values[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Find(name, Type::Trigger); i >= 0) _values[i].b = false;
}
bool Animator::HasParameter(std::string_view name) { return Ready() && _controller->FindParameter(name) >= 0; }

// --- states

bool Animator::IsInState(std::string_view state) { return Ready() && GetCurrentStateName() == state; }

const std::string& Animator::GetCurrentStateName() {
    return Ready() ? _controller->states()[_current.state].name : NoName;
}

float Animator::GetCurrentStateNormalizedTime() {
    if (!Ready()) return 0;
    return static_cast<float>(_current.time / _controller->states()[_current.state].length);
}

bool Animator::IsInTransition() { return Ready() && _inTransition; }

const std::string& Animator::GetNextStateName() {
    return Ready() && _inTransition ? _controller->states()[_next.state].name : NoName;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    if (!Ready()) return;
    const int index = _controller->FindState(state);
    if (index < 0) {
        WarnOnce(fmt::format("state {}", state),
                 fmt::format("Animator on \"{}\": no state \"{}\" to play in controller "
                             "\"{}\"",
                             gameObject().name, state, controller));
        return;
    }
    // A negative start counts as 0. In a clip of 2 seconds, 0.5 starts at second 1; the state is
    // entered fresh, so an event at exactly second 1 still fires on the next Update.
    const double start = std::max(0.0f, normalizedTime) * _controller->states()[index].length;
    _current = Playing{index, start, start, true};
    _inTransition = false;
}

// --- playback

void Animator::Update() {
    if (!Ready()) return;
    const auto keep = _controller;  // an event may swap the controller while this runs
    // A negative speed holds playback like 0 does. The blend timer uses this step too, so a held
    // animator also holds its transition.
    const double dt = static_cast<double>(Time::deltaTime()) * std::max(speed, 0.0f);
    // The entries point at event names inside the controller, which the copy above keeps alive
    // until they are dispatched.
    std::vector<Fired> fired;

    Advance(_current, dt, fired);
    if (_inTransition) {
        Advance(_next, dt, fired);
        _transitionElapsed += dt;
        if (_transitionElapsed >= _transitionDuration) {
            // The entered state has already played through the blend, so it carries on from its
            // own time. Transitions out of it can be taken in this same Update.
            _current = _next;
            _inTransition = false;
        }
    }
    if (!_inTransition && !TryTransitions(_controller->anyStateTransitions(), true))
        TryTransitions(_controller->states()[_current.state].transitions, false);

    // Handlers run after all state changes, so a Play or SetTrigger made by one takes effect on
    // the next Update.
    Dispatch(*keep, fired);
}

void Animator::Advance(Playing& playing, double dt, std::vector<Fired>& fired) const {
    const AnimatorController::State& state = _controller->states()[playing.state];
    const double from = playing.time;
    const double to = from + dt * state.speed;
    const bool inclusive = playing.fresh;
    playing.fresh = false;
    playing.previous = from;
    playing.time = to;

    const double length = state.length;
    for (const auto& event : state.events) {
        const double t = event.time;
        // Time runs on past the clip's end without wrapping, so each event is passed once.
        if (!state.loop) {
            if ((inclusive ? from <= t : from < t) && t <= to) fired.push_back({playing.state, &event.function});
            continue;
        }
        // Passes of t in every loop k: k × length + t within (from, to].
        long first = inclusive ? static_cast<long>(std::ceil((from - t) / length))
                               : static_cast<long>(std::floor((from - t) / length)) + 1;
        // With length 2, an event at 0.5 and a step from 1 to 5, first is floor(0.25) + 1 = 1 and
        // last is floor(2.25) = 2: it fires twice, at 2.5 and 4.5.
        const long last = static_cast<long>(std::floor((to - t) / length));
        // Keeps the latest loops of a huge step: with last at 99, first becomes at least 36, which
        // leaves 64 calls.
        first = std::max(first, std::max(0L, last - MaxLoopsPerStep + 1));
        for (long k = first; k <= last; ++k) fired.push_back({playing.state, &event.function});
    }
}

bool Animator::ExitTimeReached(const AnimatorController::Transition& t) const {
    if (!t.exitTime) return true;
    const AnimatorController::State& state = _controller->states()[_current.state];
    const double exit = *t.exitTime;
    const double now = _current.time / state.length;
    if (state.loop && exit < 1) {
        const double before = _current.previous / state.length;
        // True only in the step that crosses the point. For exit 0.25, going from 1.2 to 1.3 loops
        // moves the floor from 0 to 1; the next step no longer counts, so conditions that fail now
        // wait a whole loop.
        return std::floor(now - exit) > std::floor(before - exit);
    }
    // Stays true once reached, so the conditions may come to hold later. In a looping state, 1.5
    // means one and a half loops since time 0.
    return now >= exit;
}

bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    using Mode = AnimatorController::ConditionMode;
    // An empty list holds, leaving the exit time alone to decide.
    for (const auto& c : t.conditions) {
        const Value& v = _values[c.parameter];
        const bool isInt = _controller->parameters()[c.parameter].type == Type::Int;
        const float number = isInt ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case Mode::If: holds = v.b; break;
            case Mode::IfNot: holds = !v.b; break;
            case Mode::Trigger: holds = v.b; break;
            case Mode::Greater: holds = number > c.threshold; break;
            case Mode::Less: holds = number < c.threshold; break;
            // The threshold is cut to a whole number first, so 2.9 compares as 2.
            case Mode::Equals: holds = v.i == static_cast<int>(c.threshold); break;
            case Mode::NotEqual: holds = v.i != static_cast<int>(c.threshold); break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::TryTransitions(const std::vector<AnimatorController::Transition>& list, bool fromAnyState) {
    for (const auto& t : list) {
        if (fromAnyState && t.destination == _current.state && !t.canTransitionToSelf) continue;
        if (!ExitTimeReached(t) || !ConditionsHold(t)) continue;
        // Cleared only once the whole transition has passed; one held back by its exit time or
        // another condition leaves its triggers set.
        for (const auto& c : t.conditions)
            if (c.mode == AnimatorController::ConditionMode::Trigger) _values[c.parameter].b = false;
        Begin(t);
        return true;
    }
    return false;
}

void Animator::Begin(const AnimatorController::Transition& t) {
    const Playing entered{t.destination};
    // An instant change starts the new state at 0 after this Update's advance, so its first events
    // come on the next one.
    if (t.duration <= 0) {
        _current = entered;
        return;
    }
    _next = entered;
    _inTransition = true;
    _transitionElapsed = 0;
    _transitionDuration = t.duration;
}

void Animator::Dispatch(const AnimatorController& source, const std::vector<Fired>& fired) {
    if (fired.empty()) return;
    // Handlers may add or remove components, so the list is copied first and each reference is
    // checked again before its call.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject().components()) receivers.emplace_back(c.get());
    // State indices belong to the controller that was playing, which is why it is passed in
    // instead of read from the member.
    for (const Fired& f : fired) {
        bool received = false;
        for (const auto& ref : receivers)
            if (Component* c = ref.Get()) received |= ComponentTypes::Shared().SendMessage(*c, *f.function);
        if (!received)
            WarnOnce(fmt::format("event {}", *f.function),
                     fmt::format("Animator on \"{}\": animation event \"{}\" of state \"{}\" has no receiver",
                                 gameObject().name, *f.function, source.states()[f.state].name));
    }
}

// --- log

void Animator::WarnOnce(const std::string& key, const std::string& text) {
    // The keys are not cleared when a controller loads, so the same problem in a later controller
    // stays silent.
    if (_warned.insert(key).second) Report(LogLevel::Warning, text);
}

void Animator::Report(LogLevel level, const std::string& text) {
    host().log().Write(level, text, host().clock().realtimeSinceStartup);
}
