/*
 * Keeps builders and folder listings in two separate maps; registering an existing name or folder
 * replaces its entry.
 */
#include "engine/core/TemplateRegistry.h"

void TemplateRegistry::Register(std::string name, Builder builder) { _builders[std::move(name)] = std::move(builder); }

bool TemplateRegistry::Has(std::string_view name) const { return _builders.find(name) != _builders.end(); }

// The pointer leads into the map: adding other names leaves it valid, while registering the same
// name again changes the builder it points to.
const TemplateRegistry::Builder* TemplateRegistry::Find(std::string_view name) const {
    auto it = _builders.find(name);
    return it == _builders.end() ? nullptr : &it->second;
}

void TemplateRegistry::RegisterFolder(std::string folder, std::vector<std::string> templateNames) {
    _folders[std::move(folder)] = std::move(templateNames);
}

std::vector<Template> TemplateRegistry::LoadAll(std::string_view folder) const {
    std::vector<Template> found;
    auto it = _folders.find(folder);
    if (it == _folders.end()) return found;
    // Names are not checked against the builders, so a listed template may have none.
    for (auto& name : it->second) found.push_back(Template{name});
    return found;
}
