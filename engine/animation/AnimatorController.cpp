/*
 * Turns JSON text into a checked controller, or into an error that says where in the file the
 * problem lies. Load reads the bytes and hands them to FromJson, which parses them and runs a
 * reader over an empty controller. The reader works in a fixed order: parameters, state names,
 * state bodies, any-state transitions, default state. Later parts store indices into the earlier
 * ones, so the order can't be changed freely. The first problem throws, and the half-filled
 * controller is dropped.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/core/Utf8.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

using Json = nlohmann::json;

namespace {

// Thrown inside the reader only; Read turns it into the Result's error.
struct ContentError {
    // The place in the file, such as: state "Idle", transition 2, condition 1. Empty for a problem
    // at the top level, and FromJson then leaves this part out of the message.
    std::string where;
    std::string what;
};

// Adds one level to a place; an empty outer place gets no leading comma.
std::string Join(const std::string& where, const std::string& more) {
    return where.empty() ? more : where + ", " + more;
}

std::string_view TypeName(const Json& value) {
    if (value.is_boolean()) return "true/false";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return "null";
}

}  // namespace

// Writes straight into the controller's private members and keeps only a reference, so the
// controller must outlive the reader. The lists are appended to, which is why it has to start from
// an empty controller. The static helpers each check one value and throw a ContentError with the
// place they were given.
class ControllerReader {
public:
    explicit ControllerReader(AnimatorController& c) : _c(c) {}

    void Read(const Json& root) {
        Object(root, "", "the file", {"parameters", "defaultState", "anyState", "states"});
        if (auto* list = Optional(root, "parameters")) ReadParameters(*list);
        const Json* states = Optional(root, "states");
        if (!states) throw ContentError{"", "\"states\" is missing: a controller needs at least one state"};
        // From here on _states has one entry per list element in the same order, so index i fits
        // both in the loop below. The vector doesn't grow again, which keeps the reference passed
        // to ReadState valid.
        ReadStateNames(*states);
        for (size_t i = 0; i < states->size(); ++i) ReadState((*states)[i], _c._states[i], StateWhere(i));
        if (auto* any = Optional(root, "anyState")) _c._anyState = ReadTransitions(*any, "anyState", true);
        // Without this key the index stays 0, the first state, which exists because ReadStateNames
        // refuses an empty list.
        if (auto* first = Optional(root, "defaultState")) {
            std::string name = String(*first, "", "defaultState");
            _c._defaultState = StateIndex(name, "", "defaultState");
        }
    }

private:
    // Refuses unknown keys so that a misspelt optional one, such as "lop" for "loop", is reported
    // and doesn't silently leave the default in place.
    static void Object(const Json& value, const std::string& where, std::string_view what,
                       std::initializer_list<std::string_view> keys) {
        if (!value.is_object())
            throw ContentError{where, fmt::format("{} must be an object, not {}", what, TypeName(value))};
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string& key = it.key();
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            std::string known;
            for (std::string_view k : keys) known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ", k);
            throw ContentError{where, fmt::format("unknown key \"{}\" (expected {})", key, known)};
        }
    }

    // Null means the key is absent. A key written with the value null still gives a pointer, so
    // the type check that follows reports it and the default isn't used. The pointer leads into
    // the parsed document and lives as long as that does.
    static const Json* Optional(const Json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    static const Json& Required(const Json& object, const char* key, const std::string& where) {
        auto it = object.find(key);
        if (it == object.end()) throw ContentError{where, fmt::format("\"{}\" is missing", key)};
        return *it;
    }

    static const Json& List(const Json& value, const std::string& where, std::string_view key) {
        if (!value.is_array())
            throw ContentError{where, fmt::format("\"{}\" must be a list, not {}", key, TypeName(value))};
        return value;
    }

    static std::string String(const Json& value, const std::string& where, std::string_view key) {
        // The type test must come first: get_ref throws the JSON library's own exception on
        // anything but a string, and FromJson catches only ContentError at this stage.
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            throw ContentError{where, fmt::format("\"{}\" must be a non-empty string", key)};
        return value.get<std::string>();
    }

    static float Number(const Json& value, const std::string& where, std::string_view key) {
        if (!value.is_number())
            throw ContentError{where, fmt::format("\"{}\" must be a number, not {}", key, TypeName(value))};
        const double d = value.get<double>();
        // Checked as a double, before the cast, because converting a value beyond float's range is
        // undefined. 1e39 is finite as a double but above the float limit of about 3.4e38, so it
        // is refused here.
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
            throw ContentError{where, fmt::format("\"{}\" is out of range", key)};
        return static_cast<float>(d);
    }

    static float NonNegative(const Json& value, const std::string& where, std::string_view key) {
        float f = Number(value, where, key);
        if (f < 0) throw ContentError{where, fmt::format("\"{}\" must not be negative (it is {})", key, f)};
        return f;
    }

    // Goes by how the number is written: 2 passes, while 2.0 is held as a floating-point value and
    // refused. The limits are compared in 64 bits before narrowing, so 3000000000 is an error and
    // doesn't wrap.
    static int Integer(const Json& value, const std::string& where, std::string_view key) {
        if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int>::min() ||
            value.get<int64_t>() > std::numeric_limits<int>::max())
            throw ContentError{where, fmt::format("\"{}\" must be a whole number", key)};
        return value.get<int>();
    }

    static bool Bool(const Json& value, const std::string& where, std::string_view key) {
        if (!value.is_boolean())
            throw ContentError{where, fmt::format("\"{}\" must be true or false, not {}", key, TypeName(value))};
        return value.get<bool>();
    }

    std::string StateWhere(size_t i) const { return fmt::format("state \"{}\"", _c._states[i].name); }

    // Needs ReadStateNames to have run, since it looks names up in the finished index. The -1 of
    // FindState becomes an error here, so a stored destination is a valid index.
    int StateIndex(const std::string& name, const std::string& where, std::string_view key) const {
        int index = _c.FindState(name);
        if (index < 0) throw ContentError{where, fmt::format("\"{}\" names no state: \"{}\"", key, name)};
        return index;
    }

    // Grows the list and the name index together, so a name's index is its position in the list.
    // Conditions store that position.
    void ReadParameters(const Json& list) {
        List(list, "", "parameters");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            // Places count from 1. The number serves until the name has been read; after that the
            // name takes over in messages.
            std::string where = fmt::format("parameter {}", i + 1);
            Object(p, where, "a parameter", {"name", "type", "default"});
            AnimatorController::Parameter parameter;
            parameter.name = String(Required(p, "name", where), where, "name");
            where = fmt::format("parameter \"{}\"", parameter.name);
            // Has to be caught here: emplace would ignore the second entry while the list still
            // grew, leaving a parameter that no name leads to.
            if (_c._parameterIndex.count(parameter.name)) throw ContentError{where, "the name is used twice"};
            std::string type = String(Required(p, "type", where), where, "type");
            // When this is null the parameter keeps the zero or false from its declaration.
            // Otherwise just the default field that matches the type is set.
            const Json* initial = Optional(p, "default");
            if (type == "bool") {
                parameter.type = AnimatorController::ParameterType::Bool;
                if (initial) parameter.defaultBool = Bool(*initial, where, "default");
            } else if (type == "float") {
                parameter.type = AnimatorController::ParameterType::Float;
                if (initial) parameter.defaultFloat = Number(*initial, where, "default");
            } else if (type == "int") {
                parameter.type = AnimatorController::ParameterType::Int;
                if (initial) parameter.defaultInt = Integer(*initial, where, "default");
            } else if (type == "trigger") {
                parameter.type = AnimatorController::ParameterType::Trigger;
                if (initial) throw ContentError{where, "a trigger has no \"default\": it starts unset"};
            } else {
                throw ContentError{where,
                                   fmt::format("unknown type \"{}\" (expected bool, float, int or trigger)", type)};
            }
            // The size before push_back is the index the parameter is about to get. The name is
            // copied into the map first, because the next line moves the parameter away.
            _c._parameterIndex.emplace(parameter.name, static_cast<int>(_c._parameters.size()));
            _c._parameters.push_back(std::move(parameter));
        }
    }

    // Names first, so that transitions may lead to states listed after them.
    void ReadStateNames(const Json& list) {
        List(list, "", "states");
        if (list.empty()) throw ContentError{"", "\"states\" is empty: a controller needs at least one state"};
        for (size_t i = 0; i < list.size(); ++i) {
            std::string where = fmt::format("state {}", i + 1);
            // Checks the keys of the whole state, so ReadState can go straight to their values.
            Object(list[i], where, "a state", {"name", "length", "loop", "speed", "events", "transitions"});
            AnimatorController::State state;
            state.name = String(Required(list[i], "name", where), where, "name");
            if (_c._stateIndex.count(state.name))
                throw ContentError{fmt::format("state \"{}\"", state.name), "the name is used twice"};
            // As with parameters, the index is taken before the state is appended and the name is
            // copied before the move.
            _c._stateIndex.emplace(state.name, static_cast<int>(_c._states.size()));
            _c._states.push_back(std::move(state));
        }
    }

    // Fills in everything but the name, which ReadStateNames has set already. Absent optional keys
    // leave the defaults declared in State.
    void ReadState(const Json& s, AnimatorController::State& state, const std::string& where) {
        state.length = Number(Required(s, "length", where), where, "length");
        if (state.length <= 0)
            throw ContentError{where, fmt::format("\"length\" must be above 0 seconds (it is {})", state.length)};
        if (auto* loop = Optional(s, "loop")) state.loop = Bool(*loop, where, "loop");
        if (auto* speed = Optional(s, "speed")) state.speed = NonNegative(*speed, where, "speed");
        if (auto* events = Optional(s, "events")) {
            List(*events, where, "events");
            for (size_t i = 0; i < events->size(); ++i) {
                const Json& e = (*events)[i];
                std::string at = Join(where, fmt::format("event {}", i + 1));
                Object(e, at, "an event", {"time", "call"});
                AnimatorController::ClipEvent event;
                event.time = NonNegative(Required(e, "time", at), at, "time");
                // An event exactly at the end is allowed: with a length of 2, a time of 2 passes
                // and 2.1 is refused. This is why the length has to be read before the events.
                if (event.time > state.length)
                    throw ContentError{at, fmt::format("\"time\" {} is past the clip's length {}", event.time,
                                                       state.length)};
                event.function = String(Required(e, "call", at), at, "call");
                state.events.push_back(std::move(event));
            }
            // Events may be listed in any order in the file but are kept by time. The stable sort
            // leaves events with equal times in file order.
            std::stable_sort(state.events.begin(), state.events.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
        if (auto* transitions = Optional(s, "transitions"))
            state.transitions = ReadTransitions(*transitions, where, false);
    }

    // Serves both a state's own list and the any-state list, keeping file order. The flag picks
    // the name used in messages and whether "canTransitionToSelf" is accepted. Destinations become
    // indices, so all the state names must be known by now.
    std::vector<AnimatorController::Transition> ReadTransitions(const Json& list, const std::string& where,
                                                                bool anyState) {
        List(list, where, anyState ? "anyState" : "transitions");
        std::vector<AnimatorController::Transition> out;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& t = list[i];
            std::string at = Join(where, fmt::format("transition {}", i + 1));
            // On a state's own transition "canTransitionToSelf" counts as an unknown key, so the
            // lookup for it further down finds nothing there.
            if (anyState)
                Object(t, at, "a transition", {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
            else Object(t, at, "a transition", {"to", "conditions", "exitTime", "duration"});
            AnimatorController::Transition transition;
            std::string to = String(Required(t, "to", at), at, "to");
            transition.destination = StateIndex(to, at, "to");
            // Left unset when absent, which is not the same as 0: an exit time of 0 is present and
            // satisfies the check below. Values above 1 are accepted too.
            if (auto* exit = Optional(t, "exitTime")) transition.exitTime = NonNegative(*exit, at, "exitTime");
            if (auto* duration = Optional(t, "duration")) transition.duration = NonNegative(*duration, at, "duration");
            if (auto* self = Optional(t, "canTransitionToSelf"))
                transition.canTransitionToSelf = Bool(*self, at, "canTransitionToSelf");
            if (auto* conditions = Optional(t, "conditions")) {
                List(*conditions, at, "conditions");
                for (size_t k = 0; k < conditions->size(); ++k)
                    transition.conditions.push_back(
                        ReadCondition((*conditions)[k], Join(at, fmt::format("condition {}", k + 1))));
            }
            // An empty "conditions" list counts as having none. The second test asks whether an
            // exit time is there, not whether it is above zero.
            if (transition.conditions.empty() && !transition.exitTime)
                throw ContentError{at, "a transition needs conditions or an \"exitTime\", or it would fire at once"};
            out.push_back(std::move(transition));
        }
        return out;
    }

    // Finds the parameter first, because its type decides which tests are allowed. Then it makes
    // sure there is at most one test and turns that into a mode, with a threshold for the numeric
    // ones.
    AnimatorController::Condition ReadCondition(const Json& c, const std::string& where) {
        using Mode = AnimatorController::ConditionMode;
        using Type = AnimatorController::ParameterType;
        Object(c, where, "a condition", {"parameter", "is", "greater", "less", "equals", "notEquals"});
        std::string name = String(Required(c, "parameter", where), where, "parameter");
        int index = _c.FindParameter(name);
        if (index < 0) throw ContentError{where, fmt::format("no parameter named \"{}\"", name)};
        const Type type = _c._parameters[index].type;
        AnimatorController::Condition condition;
        condition.parameter = index;
        int operators = 0;
        // Each key present adds 1, so a condition with both "greater" and "less" counts 2 and is
        // refused. Without the count, the chain below would take the first match and ignore the
        // other.
        for (const char* key : {"is", "greater", "less", "equals", "notEquals"}) operators += c.contains(key);
        if (operators > 1)
            throw ContentError{where, "a condition tests one thing: use one of is, greater, less, equals, notEquals"};

        // Builds the error and leaves the throwing to the caller. Names is indexed by the type's
        // numeric value, so it must keep the order of ParameterType: Float, Int, Bool, Trigger.
        auto wrongType = [&](std::string_view key) {
            static constexpr const char* Names[] = {"float", "int", "bool", "trigger"};
            return ContentError{where, fmt::format("\"{}\" does not apply to {} parameter \"{}\"", key,
                                                   Names[static_cast<int>(type)], name)};
        };
        // Comes before the other tests, so a trigger with any of them gets its own message.
        if (type == Type::Trigger) {
            if (operators)
                throw ContentError{where, fmt::format("trigger \"{}\" takes no test: it is set or not", name)};
            condition.mode = Mode::Trigger;
        } else if (auto* is = Optional(c, "is")) {
            if (type != Type::Bool) throw wrongType("is");
            // The wanted value goes into the mode and not the threshold: true gives If, false
            // gives IfNot.
            condition.mode = Bool(*is, where, "is") ? Mode::If : Mode::IfNot;
        } else if (auto* greater = Optional(c, "greater")) {
            if (type != Type::Float && type != Type::Int) throw wrongType("greater");
            condition.mode = Mode::Greater;
            condition.threshold = Number(*greater, where, "greater");
        } else if (auto* less = Optional(c, "less")) {
            if (type != Type::Float && type != Type::Int) throw wrongType("less");
            condition.mode = Mode::Less;
            condition.threshold = Number(*less, where, "less");
        } else if (auto* equals = Optional(c, "equals")) {
            // Equality is for ints only; a float parameter is refused here and in "notEquals"
            // below.
            if (type != Type::Int) throw wrongType("equals");
            condition.mode = Mode::Equals;
            condition.threshold = static_cast<float>(Integer(*equals, where, "equals"));
        } else if (auto* notEquals = Optional(c, "notEquals")) {
            if (type != Type::Int) throw wrongType("notEquals");
            condition.mode = Mode::NotEqual;
            condition.threshold = static_cast<float>(Integer(*notEquals, where, "notEquals"));
        } else {
            // Reached by a bool, float or int parameter with no test at all.
            throw ContentError{where,
                               fmt::format("the condition on \"{}\" needs a test ({})", name,
                                           type == Type::Bool ? "\"is\": true or false" : "\"greater\" or \"less\"")};
        }
        return condition;
    }

    AnimatorController& _c;
};

Result<AnimatorController> AnimatorController::FromJson(std::string_view text, const std::filesystem::path& fileName) {
    const std::string file = fileName.generic_string();
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        // A syntax error, or a number too large for a double.
        std::string what = e.what();
        // Cuts the library's bracketed tag off the front. The tag spells parse_error with an
        // underscore, so the search skips it and stops at the readable text. Messages without that
        // phrase stay whole.
        if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        // The parser quotes what it read last, which may end inside a character or not be UTF-8.
        return Error{fmt::format("{}: not valid JSON: {}", file, Utf8::Repaired(what))};
    }
    AnimatorController controller;
    controller._name = fileName.stem().string();
    try {
        ControllerReader(controller).Read(root);
    } catch (const ContentError& e) {
        // Reads as file, place, problem, or just file and problem when the place is empty.
        return Error{e.where.empty() ? fmt::format("{}: {}", file, e.what)
                                     : fmt::format("{}: {}: {}", file, e.where, e.what)};
    }
    return controller;
}

Result<AnimatorController> AnimatorController::Load(const std::filesystem::path& file) {
    // Binary, so that the parser gets the file's bytes unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{fmt::format("{}: cannot open the animator controller file", file.generic_string())};
    std::ostringstream text;
    // An empty file gives an empty text, which FromJson then reports as invalid JSON.
    text << in.rdbuf();
    return FromJson(text.str(), file);
}

// The map's transparent comparison lets it search by string_view without building a string.
int AnimatorController::FindParameter(std::string_view name) const {
    auto it = _parameterIndex.find(name);
    return it == _parameterIndex.end() ? -1 : it->second;
}

int AnimatorController::FindState(std::string_view name) const {
    auto it = _stateIndex.find(name);
    return it == _stateIndex.end() ? -1 : it->second;
}
