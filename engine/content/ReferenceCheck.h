#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/content/ContentJson.h"
#include "engine/content/ContentObject.h"
#include "engine/data/ComponentType.h"
#include "engine/data/FieldType.h"
#include "engine/data/FieldValue.h"

namespace ContentReading {

// The names and component types of an object tree, which is all a reference needs.
struct Shape {
    std::string name;
    std::vector<const ComponentType*> components;
    std::vector<Shape> children;
    size_t objects = 1;  // this one and all below it
    int depth = 1;       // levels from this one down
};

struct Scope;

// Checks the references between files once every file is read: object paths, components on the
// objects they name, templates, pictures and materials; and holds trees to the limits.
class ReferenceCheck {
public:
    explicit ReferenceCheck(const Content& content, const std::map<std::string, Content::File, std::less<>>& templates)
        : _content(content), _templates(templates) {}

    void CheckScene(const Content::File& file);

    void CheckTemplate(const std::string& name);

    void CheckName(const FieldValue& v, FieldKind kind, const Where& where) const;

private:
    const Shape& TemplateShape(const std::string& name, const Where& where);

    Shape ShapeOf(const ContentObject& o, const std::string& defaultName, const Where& file,
                  const std::string& parentPath);

    // Held to the limits as the tree grows, so a template used many times inside templates used
    // many times is refused before its copies fill the memory.
    static void Count(Shape& parent, const Shape& child, const Where& where);

    void CheckObject(const ContentObject& o, const Scope& scope, const Where& file, const std::string& parentPath,
                     const std::string& defaultName);

    void CheckValues(const ContentObject::ComponentData& c, const Scope& scope, const Where& at);

    void CheckValue(const FieldValue& v, const FieldType& type, const Scope& scope, const Where& where);

    const Content& _content;
    const std::map<std::string, Content::File, std::less<>>& _templates;
    std::map<std::string, Shape, std::less<>> _shapes;
    std::vector<std::string> _building;
};

}  // namespace ContentReading
