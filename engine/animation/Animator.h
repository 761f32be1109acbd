#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/data/FieldSet.h"

// Plays an animator controller (content/controllers/NAME.json, found through the host's
// AnimatorControllers) on its object. Each Update it advances by Time::deltaTime × speed × the
// state's speed, fires the clip events it passed, then takes at most one transition: any-state
// transitions first, then the current state's, each in file order. A transition fires when its
// conditions hold (and its exit time is reached, if it has one); it consumes the triggers it
// tested, so two transitions never take the same trigger. A trigger stays set until then. While a
// transition blends (its duration), both states play and no other transition is taken; the
// current state is still the one being left. An exit time below 1 in a looping state is reached
// once per loop; otherwise once the state has played that far.
//
// A clip event calls the named operation (registered with FieldSet::Method) on every component
// of this object that has it, once per loop, when playback passes the event's time.
// The controller is loaded on first use; parameters of the wrong name or type are reported in the
// log once and ignored.
class Animator : public Component {
public:
    std::string controller;  // a controller's name
    float speed = 1;         // playback rate; 0 holds the pose

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name);

    bool IsInState(std::string_view state);
    // Empty without a controller.
    const std::string& GetCurrentStateName();
    // Clip lengths played in the current state: 0.5 halfway through, 2.25 a quarter into the third loop.
    float GetCurrentStateNormalizedTime();
    bool IsInTransition();
    // The state being blended to; empty when no transition is running.
    const std::string& GetNextStateName();
    // Jumps to a state now, dropping any running transition.
    void Play(std::string_view state, float normalizedTime = 0);

    // A controller made in code; `controller` takes its name.
    void SetController(std::shared_ptr<const AnimatorController> loaded);
    // Null when `controller` is empty or failed to load (the error is in the log).
    const AnimatorController* runtimeController();

    static void Fields(FieldSet<Animator>& f) {
        f.Field("controller", &Animator::controller);
        f.Field("speed", &Animator::speed, {0, 100});
    }

    void Update() override;

private:
    using Type = AnimatorController::ParameterType;

    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        double time = 0;      // seconds into the state's clip, not wrapped
        double previous = 0;  // time before the last advance
        bool fresh = true;    // not advanced since entered: events at its start time are still due
    };
    struct Fired {
        int state;
        const std::string* function;
    };

    bool Ready();
    void Restart();
    int Find(std::string_view name, Type type);
    void Advance(Playing& playing, double dt, std::vector<Fired>& fired) const;
    bool ExitTimeReached(const AnimatorController::Transition& t) const;
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    bool TryTransitions(const std::vector<AnimatorController::Transition>& list, bool fromAnyState);
    void Begin(const AnimatorController::Transition& t);
    void Dispatch(const AnimatorController& source, const std::vector<Fired>& fired);
    void WarnOnce(const std::string& key, const std::string& text);
    void Report(LogLevel level, const std::string& text);

    std::shared_ptr<const AnimatorController> _controller;
    std::string _loadedName;  // what `controller` was when last loaded, or tried
    std::vector<Value> _values;
    Playing _current;
    Playing _next;
    bool _inTransition = false;
    double _transitionElapsed = 0;
    double _transitionDuration = 0;
    std::set<std::string, std::less<>> _warned;
};
