/*
 * Builds a light Shape tree for a scene or template, with templates expanded, then walks the
 * parsed objects again and resolves their references against it. Building comes first because a
 * reference may point to an object that appears later in the file. Finished template shapes are
 * kept in _shapes and reused, while _building holds the templates still being expanded, which is
 * how a cycle is noticed. The size and depth limits are applied during building, before any value
 * is checked.
 */
#include "engine/content/ReferenceCheck.h"

#include <algorithm>
#include <string_view>

#include <fmt/core.h>

#include "engine/content/ContentLimits.h"
#include "engine/core/Transform.h"

namespace ContentReading {

// The first match in order wins, so a later sibling of the same name can't be reached by path.
const Shape* Child(const Shape& parent, std::string_view name) {
    for (const Shape& c : parent.children)
        if (c.name == name) return &c;
    return nullptr;
}

// The same walk as Transform::Find: each name picks the first child of that name.
const Shape* Walk(const Shape* at, std::string_view path) {
    // "A/B" looks up "A", then goes on with "B" from there. An empty path returns the starting
    // shape itself, and a missing name makes the pointer null, which ends the loop.
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        at = Child(*at, path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

// What paths in a file are relative to: the scene's root objects, or a template's root.
struct Scope {
    // Borrowed pointers: the shapes have to outlive the scope and stay where they are. A
    // template's scope holds exactly one.
    std::vector<const Shape*> roots;
    bool isTemplate = false;

    const Shape* Find(std::string_view path) const {
        // In a template the path starts below the root, so "" is the root itself. In a scene the
        // first name picks a root object, so "" names nothing.
        if (isTemplate) return Walk(roots.front(), path);
        if (path.empty()) return nullptr;
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        // Only the first root of that name is searched. With two roots named "Door" where just the
        // second has a "Handle", "Door/Handle" finds nothing.
        for (const Shape* root : roots)
            if (root->name == first)
                return Walk(root, slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1));
        return nullptr;
    }
    const char* Where() const { return isTemplate ? "in this template" : "in this scene"; }
};

// One Transform, built on first use and shared by later calls, for asking a field's accepts
// function whether it takes a Transform.
Component& TransformProbe() {
    static Transform probe;
    return probe;
}

// Shapes list only the components written in content, so the Transform is tried separately.
// Without that, a field that holds a Transform would be refused on any object.
bool HasComponent(const Shape& shape, bool (*accepts)(const ::Component&)) {
    if (accepts(TransformProbe())) return true;
    return std::any_of(shape.components.begin(), shape.components.end(),
                       [&](const ComponentType* t) { return accepts(t->Probe()); });
}

// Looks at the listed components alone, with no Transform added. Overrides and event calls use
// this form because they name a registered type.
bool HasComponent(const Shape& shape, const ComponentType& type) {
    return std::any_of(shape.components.begin(), shape.components.end(),
                       [&](const ComponentType* t) { return type.Matches(t->Probe()); });
}

void ReferenceCheck::CheckScene(const Content::File& file) {
    Where where{file.path.generic_string(), {}, {}, {}};
    std::vector<Shape> shapes;
    size_t objects = 0;
    for (const ContentObject& root : file.roots) {
        // ShapeOf limits each root's tree on its own; the running sum below limits the scene as a
        // whole. Two roots that each fit can still be too many together.
        shapes.push_back(ShapeOf(root, "GameObject", where, ""));
        if ((objects += shapes.back().objects) > ContentLimits::objects)
            Fail(where, fmt::format("the scene builds more than {} objects", ContentLimits::objects));
    }
    Scope scope;
    // The pointers are taken in a second loop, after the vector has stopped growing, since
    // push_back may move its elements. CheckObject also needs all the roots, because one root can
    // refer to another.
    for (const Shape& s : shapes) scope.roots.push_back(&s);
    for (size_t i = 0; i < file.roots.size(); ++i) CheckObject(file.roots[i], scope, where, "", "GameObject");
}

void ReferenceCheck::CheckTemplate(const std::string& name) {
    // The name must be a key of _templates; the result of find is used without a test.
    const Content::File& file = _templates.find(name)->second;
    Where where{file.path.generic_string(), {}, {}, {}};
    // The reference stays valid while CheckObject adds further template shapes, because inserting
    // into a std::map doesn't move its existing elements.
    const Shape& shape = TemplateShape(name, where.Object(name));
    Scope scope{{&shape}, true};
    CheckObject(file.roots.front(), scope, where, "", name);
}

void ReferenceCheck::CheckName(const FieldValue& v, FieldKind kind, const Where& where) const {
    // A null reference is allowed and names nothing to look for. Kinds other than the three below
    // pass without a check.
    if (v.isNull) return;
    if (kind == FieldKind::Template && !_templates.count(v.text))
        Fail(where, fmt::format("no template named \"{}\"", v.text));
    if (kind == FieldKind::Sprite && !_content.sprites().count(v.text))
        Fail(where, fmt::format("no picture named \"{}\" in sprites.json", v.text));
    if (kind == FieldKind::Material && !_content.materials().count(v.text))
        Fail(where, fmt::format("no material named \"{}\" in materials.json", v.text));
}

const Shape& ReferenceCheck::TemplateShape(const std::string& name, const Where& where) {
    if (auto it = _shapes.find(name); it != _shapes.end()) return it->second;
    auto file = _templates.find(name);
    if (file == _templates.end()) Fail(where, fmt::format("no template named \"{}\"", name));
    // A name still in _building is being expanded further up the call stack. If A holds B and B
    // holds A, the list is [A, B] when A comes up again, and the message shows "A → B → A".
    if (std::find(_building.begin(), _building.end(), name) != _building.end()) {
        std::string chain;
        for (const std::string& t : _building) chain += t + " → ";
        Fail(where, fmt::format("template \"{}\" contains itself ({}{})", name, chain, name));
    }
    // Count runs only once a child's shape is complete, so it can't stop the descent itself. It
    // also sees no extra level when a template's root is an instance of another template; this
    // test bounds that chain.
    if (_building.size() >= static_cast<size_t>(ContentLimits::objectDepth))
        Fail(where,
             fmt::format("templates are built inside one another more than {} deep", ContentLimits::objectDepth));
    _building.push_back(name);
    Shape shape = ShapeOf(file->second.roots.front(), name, Where{file->second.path.generic_string(), {}, {}, {}}, "");
    _building.pop_back();
    // Stored only when complete, so a shape found in _shapes never lacks children.
    return _shapes.emplace(name, std::move(shape)).first->second;
}

Shape ReferenceCheck::ShapeOf(const ContentObject& o, const std::string& defaultName, const Where& file,
                              const std::string& parentPath) {
    Shape shape;
    std::string display = o.name.value_or(o.templateName.empty() ? defaultName : o.templateName);
    std::string path = parentPath.empty() ? display : parentPath + "/" + display;
    if (!o.templateName.empty()) {
        // Copies the template's shape, so the components and children added below belong to this
        // instance alone. They come after the template's own, which means a path finds the
        // template's child first if an added one has the same name. Overrides add nothing here:
        // they set values on components that must already exist.
        shape = TemplateShape(o.templateName, file.Object(path));
        if (o.name) shape.name = *o.name;
    } else {
        shape.name = o.name.value_or(defaultName);
    }
    for (auto& c : o.components) shape.components.push_back(c.type);
    for (auto& child : o.children) {
        shape.children.push_back(ShapeOf(child, "GameObject", file, path));
        Count(shape, shape.children.back(), file.Object(path));
    }
    return shape;
}

// A new shape starts at 1 object and depth 1. Adding a child with 3 objects and depth 2 makes it 4
// objects and depth 3. Reaching a limit exactly is allowed; only going past it fails.
void ReferenceCheck::Count(Shape& parent, const Shape& child, const Where& where) {
    parent.objects += child.objects;
    parent.depth = std::max(parent.depth, child.depth + 1);
    if (parent.objects > ContentLimits::objects)
        Fail(where, fmt::format("builds more than {} objects", ContentLimits::objects));
    if (parent.depth > ContentLimits::objectDepth)
        Fail(where, fmt::format("objects nest more than {} levels deep", ContentLimits::objectDepth));
}

// Follows the same naming and order as ShapeOf, but over the parsed objects, which still have
// their values. Objects inside an instanced template aren't visited; CheckTemplate does that with
// the template's own scope.
void ReferenceCheck::CheckObject(const ContentObject& o, const Scope& scope, const Where& file,
                                 const std::string& parentPath, const std::string& defaultName) {
    std::string display = o.name.value_or(o.templateName.empty() ? defaultName : o.templateName);
    std::string path = parentPath.empty() ? display : parentPath + "/" + display;
    if (!o.templateName.empty()) {
        const Shape& inner = TemplateShape(o.templateName, file.Object(path));
        for (const auto& override : o.overrides) {
            Where at = file.Object(override.path.empty() ? path : path + "/" + override.path);
            // The override's path is looked up in the instanced template, but its values are
            // resolved in the scope of the file that wrote it. An override can therefore point a
            // template's field at an object of the surrounding scene.
            const Shape* target = Walk(&inner, override.path);
            if (!target)
                Fail(at,
                     fmt::format("template \"{}\" has no object at \"{}\" to override", o.templateName, override.path));
            if (!HasComponent(*target, *override.type))
                Fail(at.Component(override.type->name),
                     fmt::format("that object in template \"{}\" has no {} to override", o.templateName,
                                 override.type->name));
            CheckValues(override, scope, at);
        }
    }
    for (const auto& c : o.components) CheckValues(c, scope, file.Object(path));
    for (const ContentObject& child : o.children) CheckObject(child, scope, file, path, "GameObject");
}

void ReferenceCheck::CheckValues(const ContentObject::ComponentData& c, const Scope& scope, const Where& at) {
    Where where = at.Component(c.type->name);
    for (auto& [field, value] : c.values) CheckValue(value, field->type, scope, where.Field(field->name));
}

void ReferenceCheck::CheckValue(const FieldValue& v, const FieldType& type, const Scope& scope, const Where& where) {
    switch (type.kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            if (v.isNull) return;
            const Shape* target = scope.Find(v.text);
            if (!target) Fail(where, fmt::format("no object at path \"{}\" {}", v.text, scope.Where()));
            if (type.kind == FieldKind::ComponentRef && !HasComponent(*target, type.accepts))
                Fail(where, fmt::format("the object at \"{}\" has no component of the kind this field holds ({})",
                                        v.text, type.Describe()));
            return;
        }
        case FieldKind::Template:
        case FieldKind::Sprite:
        case FieldKind::Material: CheckName(v, type.kind, where); return;
        case FieldKind::List:
            // Elements are checked one by one under an indexed field name, such as "targets[1]",
            // so nested lists and structs still give an exact location.
            for (size_t i = 0; i < v.items.size(); ++i)
                CheckValue(v.items[i], *type.element, scope, where.Field(fmt::format("{}[{}]", where.field, i)));
            return;
        case FieldKind::Struct:
            for (const FieldValue& item : v.items)
                CheckValue(item, item.field->type, scope, where.Field(where.field + "." + item.field->name));
            return;
        case FieldKind::Event:
            for (size_t i = 0; i < v.calls.size(); ++i) {
                const FieldValue::Call& call = v.calls[i];
                Where at = where.Field(fmt::format("{}[{}]", where.field, i));
                const Shape* target = scope.Find(call.target);
                if (!target) Fail(at, fmt::format("no object at path \"{}\" {}", call.target, scope.Where()));
                // A call without a component is aimed at the object itself, so it is enough that
                // the object exists.
                if (call.component && !HasComponent(*target, *call.component))
                    Fail(at, fmt::format("the object at \"{}\" has no {} to call {} on", call.target,
                                         call.component->name, call.method->Signature()));
            }
            return;
        default: return;
    }
}

}  // namespace ContentReading
