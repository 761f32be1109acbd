#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"

class Host;

// A host's scenes: their builders by name, the active scene, and the pending switch.
class Scenes {
public:
    // Creates the scene's objects on the host. A content error fails the load with its message.
    using Builder = std::function<Result<void>(Host&)>;

    void Register(std::string name, Builder builder);
    bool Has(std::string_view name) const;

    const std::string& activeSceneName() const { return _active; }
    // Called with the scene's name after its objects got Awake and OnEnable.
    Event<const std::string&> sceneLoaded;

private:
    friend class Host;
    std::map<std::string, Builder, std::less<>> _builders;
    std::string _active;
    std::string _pending;
    std::shared_ptr<AsyncOperation> _async;
};
