#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

// A state machine of animation clips, read from content/controllers/NAME.json. One layer.
//
//   {
//     "parameters": [ {"name": "IsRunning", "type": "bool", "default": false},
//                     {"name": "Yvelocity", "type": "float"}, {"name": "Jump", "type": "trigger"} ],
//     "defaultState": "Idle",                       // optional: the first state
//     "anyState": [ <transition>, ... ],            // tried first, from whatever state is playing
//     "states": [
//       { "name": "Idle", "length": 2.0, "loop": true, "speed": 1.0,
//         "events": [ {"time": 0.5, "call": "Footstep"} ],   // seconds into the clip
//         "transitions": [ <transition>, ... ] } ]
//   }
//   <transition>: { "to": "Running", "conditions": [ <condition>, ... ],
//                   "exitTime": 0.9,            // optional, in clip lengths: wait for this point
//                   "duration": 0.1,            // seconds of blend, default 0
//                   "canTransitionToSelf": false }   // any-state transitions only
//   <condition>: {"parameter": "IsRunning", "is": true}      bool
//                {"parameter": "Yvelocity", "greater": 0.5}  float or int; also "less"
//                {"parameter": "Lap", "equals": 2}           int; also "notEquals"
//                {"parameter": "Jump"}                       trigger
//
// Parameter types: "bool", "float", "int", "trigger". A transition needs conditions, an exit time
// or both. Numbers are numbers, names are non-empty strings, unknown keys are errors.
class AnimatorController {
public:
    enum class ParameterType { Float, Int, Bool, Trigger };
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual, Trigger };

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultFloat = 0;
        int defaultInt = 0;
        bool defaultBool = false;
    };
    struct Condition {
        int parameter = 0;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int destination = 0;
        std::vector<Condition> conditions;
        std::optional<float> exitTime;
        float duration = 0;
        bool canTransitionToSelf = false;
    };
    struct ClipEvent {
        float time = 0;
        std::string function;
    };
    struct State {
        std::string name;
        float length = 1;
        bool loop = true;
        float speed = 1;
        std::vector<ClipEvent> events;  // by time
        std::vector<Transition> transitions;
    };

    // Errors name the file and what in it is wrong.
    static Result<AnimatorController> Load(const std::filesystem::path& file);
    // `fileName` names the source in errors; the controller's name is its stem.
    static Result<AnimatorController> FromJson(std::string_view text, const std::filesystem::path& fileName);

    const std::string& name() const { return _name; }
    const std::vector<Parameter>& parameters() const { return _parameters; }
    const std::vector<State>& states() const { return _states; }
    const std::vector<Transition>& anyStateTransitions() const { return _anyState; }
    int defaultState() const { return _defaultState; }
    // -1 when there is none of that name.
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

private:
    friend class ControllerReader;

    std::string _name;
    std::vector<Parameter> _parameters;
    std::vector<State> _states;
    std::vector<Transition> _anyState;
    std::map<std::string, int, std::less<>> _parameterIndex;
    std::map<std::string, int, std::less<>> _stateIndex;
    int _defaultState = 0;
};
