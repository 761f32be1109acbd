// Fuzz target: the animator controller reader. Whatever the bytes, it returns a controller whose
// indices all point inside it, or a refusal naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/animation/AnimatorController.h"
#include "tests/fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto loaded = AnimatorController::FromJson(bytes, "controllers/Fuzzed.json");
    if (!loaded) {
        CheckRefusal(loaded.ErrorMessage(), "controllers/Fuzzed.json");
        return 0;
    }
    const AnimatorController& c = loaded.Value();
    const auto states = static_cast<int>(c.states().size());
    const auto parameters = static_cast<int>(c.parameters().size());
    if (states > 0 && (c.defaultState() < 0 || c.defaultState() >= states)) std::abort();
    auto check = [&](const AnimatorController::Transition& t) {
        if (t.destination < 0 || t.destination >= states) std::abort();
        for (const auto& condition : t.conditions)
            if (condition.parameter < 0 || condition.parameter >= parameters) std::abort();
    };
    for (const auto& t : c.anyStateTransitions()) check(t);
    for (const auto& s : c.states())
        for (const auto& t : s.transitions) check(t);
    return 0;
}
