#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/HostSystem.h"
#include "engine/core/Result.h"

class AnimatorController;
class Host;

// Where a host finds its animator controllers: NAME is controllers/NAME.json under the content
// roots, the last root that has the file winning, so a root laid over the built-in content
// replaces controllers file by file. Loaded controllers are shared by every host in the process
// and read again only when their file changes.
class AnimatorControllers final : public HostSystem {
public:
    explicit AnimatorControllers(Host& host);

    // The built-in content folder until set.
    void SetSearchRoots(std::vector<std::filesystem::path> roots);
    const std::vector<std::filesystem::path>& searchRoots() const { return _roots; }

    // The file that would be loaded for a name; empty when no root has it.
    std::filesystem::path Locate(std::string_view name) const;
    Result<std::shared_ptr<const AnimatorController>> Find(std::string_view name) const;

    // The content folder of the source tree, the default root.
    static std::filesystem::path BuiltInContent();

private:
    std::vector<std::filesystem::path> _roots;
};
