#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vec3.h"
#include "engine/data/FieldValue.h"

class ComponentType;
struct FieldInfo;

// An object as a scene or template file describes it, checked and ready to build. An object
// with a template name is an instance of that template: what it sets replaces the template's.
struct ContentObject {
    struct ComponentData {
        const ComponentType* type = nullptr;
        std::optional<bool> enabled;
        std::vector<std::pair<const FieldInfo*, FieldValue>> values;
        // An override's object: its path inside the instance, from the instance's root.
        std::string path;
    };

    std::string templateName;
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler angles in degrees
    std::optional<Vec3> scale;
    std::vector<ComponentData> components;
    std::vector<ComponentData> overrides;  // instances only
    std::vector<ContentObject> children;
};
