#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Template.h"

class GameObject;
class Host;

// The templates a host can build, by name, and the resource folders that list templates in
// index order. The content loader fills it from files; tests register builders directly.
class TemplateRegistry {
public:
    // Builds the template's root object (with its children) and returns it.
    using Builder = std::function<GameObject&(Host&)>;

    void Register(std::string name, Builder builder);
    bool Has(std::string_view name) const;
    const Builder* Find(std::string_view name) const;

    void RegisterFolder(std::string folder, std::vector<std::string> templateNames);
    // The folder's templates in index order; empty when there is no such folder.
    std::vector<Template> LoadAll(std::string_view folder) const;

private:
    std::map<std::string, Builder, std::less<>> _builders;
    std::map<std::string, std::vector<std::string>, std::less<>> _folders;
};
