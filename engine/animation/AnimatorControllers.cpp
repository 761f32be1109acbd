/*
 * Holds shared pointers to controllers in a map by name; a lookup copies the pointer out, so a
 * caller's controller survives a later Add under the same name.
 */
#include "engine/animation/AnimatorControllers.h"

#include <fmt/core.h>

#include "engine/animation/AnimatorController.h"

void AnimatorControllers::Add(std::string name, std::shared_ptr<const AnimatorController> controller) {
    _controllers.insert_or_assign(std::move(name), std::move(controller));
}

Result<std::shared_ptr<const AnimatorController>> AnimatorControllers::Find(std::string_view name) const {
    auto it = _controllers.find(name);
    if (it == _controllers.end())
        return Error{
            fmt::format("animator controller \"{}\" not found: the content has no controllers/{}.json", name, name)};
    return it->second;
}
