/*
 * Walks the parsed objects of the templates and then the scenes, looking for AudioSource clips
 * that the sound catalogue doesn't have. The search stops at the first one and passes its message
 * up through the recursion, where an empty string means nothing was found. The file's path is put
 * in front only at the top.
 */
#include "engine/content/SoundReferences.h"

#include <fmt/core.h>

#include "engine/content/Content.h"
#include "engine/data/ComponentType.h"
#include "engine/data/FieldInfo.h"

namespace {

std::string UnknownIn(const std::vector<ContentObject::ComponentData>& components, const SoundCatalogue& sounds,
                      const std::string& path, bool overrides) {
    for (const auto& component : components) {
        if (!component.type || component.type->name != "AudioSource") continue;
        for (const auto& [field, value] : component.values) {
            // An empty clip counts as no sound chosen and is skipped.
            if (!field || field->name != "clip" || value.text.empty() || sounds.Find(value.text)) continue;
            // An override belongs to an object inside the template, so its inner path is appended:
            // "Radio" with "Speaker" gives "Radio/Speaker".
            const std::string at = overrides && !component.path.empty() ? path + "/" + component.path : path;
            return fmt::format(
                "object \"{}\", component \"AudioSource\", field \"clip\": no sound named \"{}\" in sounds.json", at,
                value.text);
        }
    }
    return {};
}

std::string UnknownIn(const ContentObject& object, const SoundCatalogue& sounds, const std::string& parent) {
    const std::string name = object.name.value_or(object.templateName.empty() ? "GameObject" : object.templateName);
    const std::string path = parent.empty() ? name : parent + "/" + name;
    // An object's own components come first, then its overrides, then its children depth first,
    // which decides the fault that is reported.
    if (auto found = UnknownIn(object.components, sounds, path, false); !found.empty()) return found;
    if (auto found = UnknownIn(object.overrides, sounds, path, true); !found.empty()) return found;
    for (const ContentObject& child : object.children)
        if (auto found = UnknownIn(child, sounds, path); !found.empty()) return found;
    return {};
}

}  // namespace

std::string SoundReferences::FirstUnknown(const Content& content) {
    for (const auto* files : {&content._templates, &content._scenes}) {
        for (const auto& [name, file] : *files) {
            for (const ContentObject& root : file.roots)
                if (auto found = UnknownIn(root, content._sounds, ""); !found.empty())
                    return file.path.generic_string() + ": " + found;
        }
    }
    return {};
}
