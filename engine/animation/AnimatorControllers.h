#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/HostSystem.h"
#include "engine/core/Result.h"

class AnimatorController;
class Host;

// A host's animator controllers by name: NAME is the content's controllers/NAME.json. The content
// reads and checks every controller at start and gives them to each host it installs into, so
// one copy serves every host in the process.
class AnimatorControllers final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Animation;
    explicit AnimatorControllers(Host&) {}

    // Replaces a controller of the same name.
    void Add(std::string name, std::shared_ptr<const AnimatorController> controller);
    Result<std::shared_ptr<const AnimatorController>> Find(std::string_view name) const;

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> _controllers;
};
