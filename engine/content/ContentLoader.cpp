#include "engine/content/ContentLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLimits.h"
#include "engine/content/SoundReferences.h"
#include "engine/content/ContentText.h"
#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"
#include "engine/render/QualityLevels.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

struct ContentError {
    std::string message;
};

// Where a value sits in the content, for messages: file, object path, component and field.
struct Where {
    std::string file;
    std::string object;
    std::string component;
    std::string field;

    Where Object(std::string path) const { return {file, std::move(path), {}, {}}; }
    Where Component(std::string type) const { return {file, object, std::move(type), {}}; }
    Where Field(std::string name) const { return {file, object, component, std::move(name)}; }

    std::string Prefix() const {
        std::string text = file;
        if (!object.empty()) text += fmt::format(": object \"{}\"", object);
        if (!component.empty()) text += fmt::format(", component \"{}\"", component);
        if (!field.empty()) text += fmt::format(", field \"{}\"", field);
        return text;
    }
};

[[noreturn]] void Fail(const Where& where, const std::string& problem) {
    throw ContentError{where.Prefix() + ": " + problem};
}

// How a file's value reads in a message: short values as written, containers by their kind.
std::string Shown(const Json& j) {
    if (j.is_array()) return "a list";
    if (j.is_object()) return "an object";
    if (j.is_null()) return "null";
    std::string text = j.dump();
    if (j.is_string()) text = "the string " + text;
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

std::string Number(double value) { return fmt::format("{}", value); }

std::string WithArticle(ArgumentKind kind) {
    return (kind == ArgumentKind::Int ? "an " : "a ") + std::string(ArgumentKindName(kind));
}

size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean "speed"?)" when one candidate is a likely typo of the name.
std::string Suggestion(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string* best = nullptr;
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (const std::string& c : candidates) {
        size_t d = EditDistance(name, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best ? fmt::format(" (did you mean \"{}\"?)", *best) : std::string();
}

std::vector<std::string> NamesOf(const FieldList& list) {
    std::vector<std::string> names;
    for (const FieldInfo& f : list.fields) names.push_back(f.name);
    return names;
}

void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const Where& where, const char* what) {
    for (const auto& item : j.items()) {
        const std::string& key = item.key();  // a named reference: clang 14 can't capture a binding
        bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; });
        if (known) continue;
        std::string list;
        std::vector<std::string> names;
        for (const char* a : allowed) {
            list += (list.empty() ? "" : ", ") + std::string(a);
            names.emplace_back(a);
        }
        Fail(where, fmt::format("unknown key \"{}\"{}; {} has: {}", key, Suggestion(key, names), what, list));
    }
}

// A content file's text, held to the limits.
std::string ReadText(const fs::path& path) {
    auto text = ContentText::Read(path);
    if (!text) throw ContentError{text.ErrorMessage()};
    return std::move(text).Value();
}

Json ReadJson(const fs::path& path) {
    const std::string text = ReadText(path);
    try {
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::exception& e) {
        // The library's text already says "parse error at line L, column C: ..."; drop its id.
        std::string what = e.what();
        if (size_t end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != std::string::npos)
            what = what.substr(end + 2);
        // It quotes what it read last, which may end inside a character.
        throw ContentError{fmt::format("{}: bad JSON: {}", path.generic_string(), Utf8::Repaired(what))};
    }
}

// A number for a float member: the file's number may be beyond what a float holds.
float Float(const Json& j, const Where& where) {
    const double value = j.get<double>();
    if (std::fabs(value) > std::numeric_limits<float>::max())
        Fail(where, fmt::format("{} doesn't fit: the field holds a float (up to {})", j.dump(),
                                Number(std::numeric_limits<float>::max())));
    return static_cast<float>(value);
}

// --- values

class ValueParser {
public:
    explicit ValueParser(const ComponentTypes& types) : _types(types) {}

    FieldValue Parse(const Json& j, const FieldType& type, const std::optional<FieldRange>& range,
                     const Where& where) const {
        FieldValue v;
        switch (type.kind) {
            case FieldKind::Bool:
                if (!j.is_boolean()) Fail(where, "expected true or false, got " + Shown(j));
                v.boolean = j.get<bool>();
                break;
            case FieldKind::Int: v.integer = Integer(j, type, range, where); break;
            case FieldKind::Float:
            case FieldKind::Double:
                if (!j.is_number()) Fail(where, "expected a number, got " + Shown(j));
                if (type.kind == FieldKind::Float) Float(j, where);
                v.number = j.get<double>();
                CheckRange(v.number, range, where);
                break;
            case FieldKind::String:
                if (!j.is_string()) Fail(where, "expected a string, got " + Shown(j));
                v.text = j.get<std::string>();
                break;
            case FieldKind::Vec2: Numbers(j, 2, "[x, y]", v, range, where); break;
            case FieldKind::Vec3: Numbers(j, 3, "[x, y, z]", v, range, where); break;
            case FieldKind::Quaternion: Numbers(j, 3, "Euler angles [x, y, z] in degrees", v, range, where); break;
            case FieldKind::Color: ParseColor(j, v, where); break;
            case FieldKind::Enum: {
                if (!j.is_string()) Fail(where, fmt::format("expected a name ({}), got {}", type.Describe(), Shown(j)));
                std::string name = j.get<std::string>();
                auto it = std::find_if(type.enumNames.begin(), type.enumNames.end(),
                                       [&](auto& entry) { return entry.first == name; });
                if (it == type.enumNames.end()) Fail(where, fmt::format("\"{}\" is not {}", name, type.Describe()));
                v.integer = it->second;
                break;
            }
            case FieldKind::List:
                if (!j.is_array()) Fail(where, fmt::format("expected a list ({}), got {}", type.Describe(), Shown(j)));
                for (size_t i = 0; i < j.size(); ++i)
                    v.items.push_back(Parse(j[i], *type.element, range, where.Field(fmt::format("{}[{}]", where.field, i))));
                break;
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                if (j.is_null()) {
                    v.isNull = true;
                } else {
                    if (!j.is_string()) Fail(where, "expected an object path (a string) or null, got " + Shown(j));
                    v.text = j.get<std::string>();
                }
                break;
            case FieldKind::Template:
            case FieldKind::Sprite:
            case FieldKind::Material:
                if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
                    v.isNull = true;
                } else {
                    if (!j.is_string()) Fail(where, fmt::format("expected a {} or null, got {}", type.Describe(), Shown(j)));
                    v.text = j.get<std::string>();
                }
                break;
            case FieldKind::Event:
                if (!j.is_array()) Fail(where, "expected a list of calls {\"target\", \"component\", \"method\"}, got " + Shown(j));
                for (size_t i = 0; i < j.size(); ++i)
                    v.calls.push_back(Call(j[i], type.eventArgument, where.Field(fmt::format("{}[{}]", where.field, i))));
                break;
            case FieldKind::Struct: {
                if (!j.is_object()) Fail(where, "expected an object of fields, got " + Shown(j));
                const FieldList& fields = *type.structFields;
                for (auto& [key, value] : j.items()) {
                    const FieldInfo* field = fields.FindField(key);
                    if (!field)
                        Fail(where, fmt::format("unknown field \"{}\"{}; the fields are: {}", key,
                                                Suggestion(key, NamesOf(fields)), fields.FieldNames()));
                    FieldValue item = Parse(value, field->type, field->range, where.Field(where.field + "." + key));
                    item.field = field;
                    v.items.push_back(std::move(item));
                }
                break;
            }
        }
        return v;
    }

    // A component entry: "component" (the type's name), optionally "enabled", and the fields it sets.
    ContentObject::ComponentData Component(const Json& j, const Where& at) const {
        if (!j.is_object()) Fail(at, "a component entry must be an object {\"component\": type, fields}, got " + Shown(j));
        auto typeKey = j.find("component");
        if (typeKey == j.end() || !typeKey->is_string())
            Fail(at, "a component entry needs \"component\", the component type's name");
        std::string typeName = typeKey->get<std::string>();
        const ComponentType* type = _types.Find(typeName);
        if (!type) Fail(at, fmt::format("unknown component type \"{}\"{}", typeName, Suggestion(typeName, _types.Names())));
        Where where = at.Component(typeName);
        ContentObject::ComponentData data;
        data.type = type;
        for (auto& [key, value] : j.items()) {
            if (key == "component") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) Fail(where, "\"enabled\" must be true or false, got " + Shown(value));
                data.enabled = value.get<bool>();
                continue;
            }
            const FieldInfo* field = type->fields.FindField(key);
            if (!field)
                Fail(where, fmt::format("unknown field \"{}\"{}; {} has: {}", key, Suggestion(key, NamesOf(type->fields)),
                                        typeName, type->fields.FieldNames()));
            data.values.emplace_back(field, Parse(value, field->type, field->range, where.Field(key)));
        }
        return data;
    }

private:
    static void CheckRange(double value, const std::optional<FieldRange>& range, const Where& where) {
        if (range && (value < range->min || value > range->max))
            Fail(where, fmt::format("{} is outside the range {} to {}", Number(value), Number(range->min), Number(range->max)));
    }

    static int64_t Integer(const Json& j, const FieldType& type, const std::optional<FieldRange>& range,
                           const Where& where) {
        int64_t value = 0;
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() > static_cast<uint64_t>(type.intMax))
                Fail(where, fmt::format("{} doesn't fit: the field holds {} to {}", j.dump(), type.intMin, type.intMax));
            value = static_cast<int64_t>(j.get<uint64_t>());
        } else if (j.is_number_integer()) {
            value = j.get<int64_t>();
        } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>() &&
                   std::fabs(j.get<double>()) < 9.0e18) {
            value = static_cast<int64_t>(j.get<double>());
        } else {
            Fail(where, "expected a whole number, got " + Shown(j));
        }
        if (value < type.intMin || value > type.intMax)
            Fail(where, fmt::format("{} doesn't fit: the field holds {} to {}", value, type.intMin, type.intMax));
        CheckRange(static_cast<double>(value), range, where);
        return value;
    }

    static void Numbers(const Json& j, size_t count, const char* shape, FieldValue& v,
                        const std::optional<FieldRange>& range, const Where& where) {
        bool ok = j.is_array() && j.size() == count &&
                  std::all_of(j.begin(), j.end(), [](const Json& n) { return n.is_number(); });
        if (!ok) Fail(where, fmt::format("expected {} ({} numbers), got {}", shape, count, Shown(j)));
        for (size_t i = 0; i < count; ++i) {
            CheckRange(j[i].get<double>(), range, where);
            v.vector[i] = Float(j[i], where);
        }
    }

    static void ParseColor(const Json& j, FieldValue& v, const Where& where) {
        std::optional<Color> color;
        if (j.is_string()) {
            color = Color::FromHex(j.get<std::string>());
        } else if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
                   std::all_of(j.begin(), j.end(), [](const Json& n) { return n.is_number(); })) {
            color = Color{Float(j[0], where), Float(j[1], where), Float(j[2], where),
                          j.size() == 4 ? Float(j[3], where) : 1.0f};
        }
        if (!color) Fail(where, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + Shown(j));
        v.vector[0] = color->r;
        v.vector[1] = color->g;
        v.vector[2] = color->b;
        v.vector[3] = color->a;
    }

    FieldValue::Call Call(const Json& j, ArgumentKind eventArgument, const Where& where) const {
        if (!j.is_object()) Fail(where, "a call must be an object {\"target\", \"component\", \"method\"}, got " + Shown(j));
        CheckKeys(j, {"target", "component", "method", "argument"}, where, "a call");
        FieldValue::Call call;
        auto target = j.find("target");
        if (target == j.end() || !target->is_string()) Fail(where, "a call needs \"target\", an object path");
        call.target = target->get<std::string>();
        auto method = j.find("method");
        if (method == j.end() || !method->is_string()) Fail(where, "a call needs \"method\", an operation's name");
        std::string methodName = method->get<std::string>();
        const FieldList* operations = &ComponentTypes::GameObjectOperations();
        std::string owner = "GameObject";
        if (auto component = j.find("component"); component != j.end()) {
            if (!component->is_string()) Fail(where, "\"component\" must be a component type's name");
            owner = component->get<std::string>();
            call.component = _types.Find(owner);
            if (!call.component)
                Fail(where, fmt::format("unknown component type \"{}\"{}", owner, Suggestion(owner, _types.Names())));
            operations = &call.component->fields;
        }
        call.method = operations->FindMethod(methodName);
        if (!call.method)
            Fail(where, fmt::format("{} has no operation \"{}\"; its operations: {}", owner, methodName,
                                    operations->MethodNames()));
        ArgumentKind wanted = call.method->argument;
        auto argument = j.find("argument");
        if (wanted == ArgumentKind::None) {
            if (argument != j.end()) Fail(where, fmt::format("{} takes no argument", call.method->Signature()));
        } else if (argument != j.end()) {
            call.argument = Argument(*argument, wanted, *call.method, where);
        } else if (eventArgument == wanted) {
            call.passEventArgument = true;
        } else {
            Fail(where, fmt::format("{} needs an argument: give \"argument\"{}", call.method->Signature(),
                                    eventArgument == ArgumentKind::None
                                        ? std::string()
                                        : fmt::format(" (the event passes {})", WithArticle(eventArgument))));
        }
        return call;
    }

    static MethodArgument Argument(const Json& j, ArgumentKind kind, const MethodInfo& method, const Where& where) {
        auto wrong = [&] {
            Fail(where, fmt::format("{} takes {}, got {}", method.Signature(), WithArticle(kind), Shown(j)));
        };
        switch (kind) {
            case ArgumentKind::Bool:
                if (!j.is_boolean()) wrong();
                return j.get<bool>();
            case ArgumentKind::Int:
                if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) wrong();
                return static_cast<int>(j.get<int64_t>());
            case ArgumentKind::Float:
                if (!j.is_number()) wrong();
                return Float(j, where);
            case ArgumentKind::Double:
                if (!j.is_number()) wrong();
                return j.get<double>();
            case ArgumentKind::String:
                if (!j.is_string()) wrong();
                return j.get<std::string>();
            case ArgumentKind::None: break;
        }
        return {};
    }

    const ComponentTypes& _types;
};

// --- objects

std::optional<Vec3> Vector3(const Json& transform, const char* key, const Where& where) {
    auto it = transform.find(key);
    if (it == transform.end()) return std::nullopt;
    bool ok = it->is_array() && it->size() == 3 &&
              std::all_of(it->begin(), it->end(), [](const Json& n) { return n.is_number(); });
    if (!ok) Fail(where, fmt::format("transform \"{}\" must be [x, y, z], got {}", key, Shown(*it)));
    return Vec3{Float((*it)[0], where), Float((*it)[1], where), Float((*it)[2], where)};
}

ContentObject ParseObject(const Json& j, const std::string& parentPath, const std::string& defaultName,
                          const ValueParser& values, const Where& file) {
    if (!j.is_object()) Fail(file.Object(parentPath), "an object entry must be a JSON object, got " + Shown(j));
    ContentObject o;
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) Fail(file.Object(parentPath), "\"template\" must be a template's name");
        o.templateName = it->get<std::string>();
    }
    std::string name = o.templateName.empty() ? defaultName : o.templateName;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) Fail(file.Object(parentPath), "\"name\" must be a string, got " + Shown(*it));
        o.name = it->get<std::string>();
        name = *o.name;
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    const Where where = file.Object(path);

    if (o.templateName.empty())
        CheckKeys(j, {"name", "tag", "layer", "active", "transform", "components", "children"}, where, "an object");
    else
        CheckKeys(j, {"template", "name", "tag", "layer", "active", "transform", "overrides", "components", "children"},
                  where, "a template instance");

    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string()) Fail(where, "\"tag\" must be a string, got " + Shown(*it));
        o.tag = it->get<std::string>();
    }
    if (auto it = j.find("layer"); it != j.end()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31)
            Fail(where, "\"layer\" must be a whole number from 0 to 31, got " + Shown(*it));
        o.layer = static_cast<int>(it->get<int64_t>());
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) Fail(where, "\"active\" must be true or false, got " + Shown(*it));
        o.active = it->get<bool>();
    }
    if (auto it = j.find("transform"); it != j.end()) {
        if (!it->is_object()) Fail(where, "\"transform\" must be an object {position, rotation, scale}");
        CheckKeys(*it, {"position", "rotation", "scale"}, where, "a transform");
        o.position = Vector3(*it, "position", where);
        o.rotation = Vector3(*it, "rotation", where);
        o.scale = Vector3(*it, "scale", where);
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) Fail(where, "\"components\" must be a list of component entries");
        for (const Json& c : *it) o.components.push_back(values.Component(c, where));
    }
    if (auto it = j.find("overrides"); it != j.end()) {
        if (!it->is_object())
            Fail(where, "\"overrides\" must map object paths inside the template (\"\" for its root) to component entries");
        for (auto& [inner, entries] : it->items()) {
            if (!entries.is_array()) Fail(where, fmt::format("overrides at \"{}\" must be a list of component entries", inner));
            Where at = file.Object(inner.empty() ? path : path + "/" + inner);
            for (const Json& c : entries) {
                ContentObject::ComponentData data = values.Component(c, at);
                data.path = inner;
                o.overrides.push_back(std::move(data));
            }
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) Fail(where, "\"children\" must be a list of objects");
        for (const Json& child : *it) o.children.push_back(ParseObject(child, path, "GameObject", values, file));
    }
    return o;
}

// --- references, checked once every file is read

// The names and component types of an object tree, which is all a reference needs.
struct Shape {
    std::string name;
    std::vector<const ComponentType*> components;
    std::vector<Shape> children;
    size_t objects = 1;  // this one and all below it
    int depth = 1;       // levels from this one down
};

const Shape* Child(const Shape& parent, std::string_view name) {
    for (const Shape& c : parent.children)
        if (c.name == name) return &c;
    return nullptr;
}

// The same walk as Transform::Find: each name picks the first child of that name.
const Shape* Walk(const Shape* at, std::string_view path) {
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        at = Child(*at, path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

// What paths in a file are relative to: the scene's root objects, or a template's root.
struct Scope {
    std::vector<const Shape*> roots;
    bool isTemplate = false;

    const Shape* Find(std::string_view path) const {
        if (isTemplate) return Walk(roots.front(), path);
        if (path.empty()) return nullptr;
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (const Shape* root : roots)
            if (root->name == first)
                return Walk(root, slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1));
        return nullptr;
    }
    const char* Where() const { return isTemplate ? "in this template" : "in this scene"; }
};

Component& TransformProbe() {
    static Transform probe;
    return probe;
}

bool HasComponent(const Shape& shape, bool (*accepts)(const ::Component&)) {
    if (accepts(TransformProbe())) return true;
    return std::any_of(shape.components.begin(), shape.components.end(),
                       [&](const ComponentType* t) { return accepts(t->Probe()); });
}

bool HasComponent(const Shape& shape, const ComponentType& type) {
    return std::any_of(shape.components.begin(), shape.components.end(),
                       [&](const ComponentType* t) { return type.Matches(t->Probe()); });
}

class ReferenceCheck {
public:
    explicit ReferenceCheck(const Content& content, const std::map<std::string, Content::File, std::less<>>& templates)
        : _content(content), _templates(templates) {}

    void CheckScene(const Content::File& file) {
        Where where{file.path.generic_string(), {}, {}, {}};
        std::vector<Shape> shapes;
        size_t objects = 0;
        for (const ContentObject& root : file.roots) {
            shapes.push_back(ShapeOf(root, "GameObject", where, ""));
            if ((objects += shapes.back().objects) > ContentLimits::objects)
                Fail(where, fmt::format("the scene builds more than {} objects", ContentLimits::objects));
        }
        Scope scope;
        for (const Shape& s : shapes) scope.roots.push_back(&s);
        for (size_t i = 0; i < file.roots.size(); ++i) CheckObject(file.roots[i], scope, where, "", "GameObject");
    }

    void CheckTemplate(const std::string& name) {
        const Content::File& file = _templates.find(name)->second;
        Where where{file.path.generic_string(), {}, {}, {}};
        const Shape& shape = TemplateShape(name, where.Object(name));
        Scope scope{{&shape}, true};
        CheckObject(file.roots.front(), scope, where, "", name);
    }

    void CheckName(const FieldValue& v, FieldKind kind, const Where& where) const {
        if (v.isNull) return;
        if (kind == FieldKind::Template && !_templates.count(v.text)) Fail(where, fmt::format("no template named \"{}\"", v.text));
        if (kind == FieldKind::Sprite && !_content.sprites().count(v.text))
            Fail(where, fmt::format("no picture named \"{}\" in sprites.json", v.text));
        if (kind == FieldKind::Material && !_content.materials().count(v.text))
            Fail(where, fmt::format("no material named \"{}\" in materials.json", v.text));
    }

private:
    const Shape& TemplateShape(const std::string& name, const Where& where) {
        if (auto it = _shapes.find(name); it != _shapes.end()) return it->second;
        auto file = _templates.find(name);
        if (file == _templates.end()) Fail(where, fmt::format("no template named \"{}\"", name));
        if (std::find(_building.begin(), _building.end(), name) != _building.end()) {
            std::string chain;
            for (const std::string& t : _building) chain += t + " → ";
            Fail(where, fmt::format("template \"{}\" contains itself ({}{})", name, chain, name));
        }
        if (_building.size() >= static_cast<size_t>(ContentLimits::objectDepth))
            Fail(where, fmt::format("templates are built inside one another more than {} deep", ContentLimits::objectDepth));
        _building.push_back(name);
        Shape shape = ShapeOf(file->second.roots.front(), name,
                              Where{file->second.path.generic_string(), {}, {}, {}}, "");
        _building.pop_back();
        return _shapes.emplace(name, std::move(shape)).first->second;
    }

    Shape ShapeOf(const ContentObject& o, const std::string& defaultName, const Where& file, const std::string& parentPath) {
        Shape shape;
        std::string display = o.name.value_or(o.templateName.empty() ? defaultName : o.templateName);
        std::string path = parentPath.empty() ? display : parentPath + "/" + display;
        if (!o.templateName.empty()) {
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

    // Held to the limits as the tree grows, so a template used many times inside templates used
    // many times is refused before its copies fill the memory.
    static void Count(Shape& parent, const Shape& child, const Where& where) {
        parent.objects += child.objects;
        parent.depth = std::max(parent.depth, child.depth + 1);
        if (parent.objects > ContentLimits::objects)
            Fail(where, fmt::format("builds more than {} objects", ContentLimits::objects));
        if (parent.depth > ContentLimits::objectDepth)
            Fail(where, fmt::format("objects nest more than {} levels deep", ContentLimits::objectDepth));
    }

    void CheckObject(const ContentObject& o, const Scope& scope, const Where& file, const std::string& parentPath,
                     const std::string& defaultName) {
        std::string display = o.name.value_or(o.templateName.empty() ? defaultName : o.templateName);
        std::string path = parentPath.empty() ? display : parentPath + "/" + display;
        if (!o.templateName.empty()) {
            const Shape& inner = TemplateShape(o.templateName, file.Object(path));
            for (const auto& override : o.overrides) {
                Where at = file.Object(override.path.empty() ? path : path + "/" + override.path);
                const Shape* target = Walk(&inner, override.path);
                if (!target)
                    Fail(at, fmt::format("template \"{}\" has no object at \"{}\" to override", o.templateName, override.path));
                if (!HasComponent(*target, *override.type))
                    Fail(at.Component(override.type->name),
                         fmt::format("that object in template \"{}\" has no {} to override", o.templateName, override.type->name));
                CheckValues(override, scope, at);
            }
        }
        for (const auto& c : o.components) CheckValues(c, scope, file.Object(path));
        for (const ContentObject& child : o.children) CheckObject(child, scope, file, path, "GameObject");
    }

    void CheckValues(const ContentObject::ComponentData& c, const Scope& scope, const Where& at) {
        Where where = at.Component(c.type->name);
        for (auto& [field, value] : c.values) CheckValue(value, field->type, scope, where.Field(field->name));
    }

    void CheckValue(const FieldValue& v, const FieldType& type, const Scope& scope, const Where& where) {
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
                    if (call.component && !HasComponent(*target, *call.component))
                        Fail(at, fmt::format("the object at \"{}\" has no {} to call {} on", call.target,
                                             call.component->name, call.method->Signature()));
                }
                return;
            default: return;
        }
    }

    const Content& _content;
    const std::map<std::string, Content::File, std::less<>>& _templates;
    std::map<std::string, Shape, std::less<>> _shapes;
    std::vector<std::string> _building;
};

// --- catalogues and folders

const Json& TopList(const Json& j, const char* key, const Where& where) {
    if (!j.is_object()) Fail(where, fmt::format("expected an object {{\"{}\": [...]}}", key));
    CheckKeys(j, {key}, where, "this file");
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) Fail(where, fmt::format("expected an object {{\"{}\": [...]}}", key));
    return *it;
}

std::string EntryName(const Json& entry, std::set<std::string>& seen, const Where& where, size_t index) {
    if (!entry.is_object()) Fail(where, fmt::format("entry {} must be an object, got {}", index, Shown(entry)));
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string() || name->get<std::string>().empty())
        Fail(where, fmt::format("entry {} needs a \"name\"", index));
    std::string text = name->get<std::string>();
    if (!seen.insert(text).second) Fail(where, fmt::format("\"{}\" is listed twice", text));
    return text;
}

Color EntryColor(const Json& entry, const Where& where, const std::string& name) {
    auto it = entry.find("color");
    if (it == entry.end()) return Color::White();
    std::optional<Color> color = it->is_string() ? Color::FromHex(it->get<std::string>()) : std::nullopt;
    if (!color) Fail(where, fmt::format("\"{}\": \"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\", got {}", name, Shown(*it)));
    return *color;
}

// A picture's pattern: "texture" (a pattern's name) and "textureScale", both optional.
ProceduralTexture EntryTexture(const Json& entry, const Where& where, const std::string& name) {
    using Pattern = ProceduralTexture::Pattern;
    static const std::pair<const char*, Pattern> patterns[] = {{"None", Pattern::None},     {"Stripes", Pattern::Stripes},
                                                               {"Checks", Pattern::Checks}, {"Dots", Pattern::Dots},
                                                               {"Grid", Pattern::Grid}};
    ProceduralTexture texture;
    if (auto it = entry.find("texture"); it != entry.end()) {
        bool known = false;
        for (auto& [text, pattern] : patterns)
            if (it->is_string() && it->get<std::string>() == text) {
                texture.pattern = pattern;
                known = true;
            }
        if (!known)
            Fail(where, fmt::format("\"{}\": \"texture\" must be one of None, Stripes, Checks, Dots, Grid, got {}", name,
                                    Shown(*it)));
    }
    if (auto it = entry.find("textureScale"); it != entry.end()) {
        if (!it->is_number() || it->get<double>() <= 0 || it->get<double>() > 100)
            Fail(where, fmt::format("\"{}\": \"textureScale\" must be a number above 0 and at most 100, got {}", name,
                                    Shown(*it)));
        texture.scale = it->get<float>();
    }
    return texture;
}

Material EntryMaterial(const Json& entry, const Where& where, const std::string& name) {
    Material material;
    material.name = name;
    material.color = EntryColor(entry, where, name);
    material.texture = EntryTexture(entry, where, name);
    return material;
}

}  // namespace

// Reads every file of the catalogue, one function per kind of file, then checks the references
// between them. Files of kinds the game doesn't read are left alone.
class ContentLoader::Loading {
public:
    Loading(const ComponentTypes& types, ContentCatalogue catalogue) : _values(types), _content(std::make_shared<Content>()) {
        _content->_catalogue = std::move(catalogue);
    }

    std::shared_ptr<Content> Run() {
        std::vector<std::pair<std::string, fs::path>> folders;
        for (auto& [relative, path] : _content->_catalogue.files()) {
            _reading = path;
            const fs::path rel(relative);
            std::vector<std::string> parts;
            for (auto& part : rel) parts.push_back(part.string());
            const bool json = rel.extension() == ".json";
            const std::string name = rel.stem().string();
            if (json && parts.size() == 2 && parts[0] == "scenes") ReadScene(name, path);
            else if (json && parts.size() == 2 && parts[0] == "templates") ReadTemplate(name, path);
            else if (json && parts.size() == 2 && parts[0] == "controllers") ReadController(name, path);
            else if (parts.size() == 3 && parts[0] == "resources" && parts[2] == "index.json") folders.emplace_back(parts[1], path);
            else if (relative == "sprites.json") ReadSprites(path);
            else if (relative == "materials.json") ReadMaterials(path);
            else if (relative == "quality.json") ReadQuality(path);
            else if (relative == "sounds.json") ReadSounds(path);
        }
        // A folder lists templates, so it is read once every template is known.
        for (auto& [folder, path] : folders) {
            _reading = path;
            ReadFolderIndex(folder, path);
        }
        _reading.clear();

        ReferenceCheck check(*_content, _content->_templates);
        for (auto& [name, file] : _content->_templates) check.CheckTemplate(name);
        for (auto& [name, file] : _content->_scenes) check.CheckScene(file);
        if (std::string unknown = SoundReferences::FirstUnknown(*_content); !unknown.empty()) throw ContentError{unknown};
        return std::move(_content);
    }

    // The file being read, for a failure no check foresaw.
    const fs::path& reading() const { return _reading; }

private:
    static Where In(const fs::path& path) { return Where{path.generic_string(), {}, {}, {}}; }

    void ReadScene(const std::string& name, const fs::path& path) {
        const Where where = In(path);
        const Json j = ReadJson(path);
        if (!j.is_object()) Fail(where, "a scene file is an object {\"objects\": [...]}");
        CheckKeys(j, {"objects"}, where, "a scene file");
        auto objects = j.find("objects");
        if (objects == j.end() || !objects->is_array()) Fail(where, "a scene file lists its root objects in \"objects\"");
        Content::File file{path, {}};
        for (const Json& o : *objects) file.roots.push_back(ParseObject(o, "", "GameObject", _values, where));
        _content->_scenes.emplace(name, std::move(file));
    }

    void ReadTemplate(const std::string& name, const fs::path& path) {
        Content::File file{path, {}};
        file.roots.push_back(ParseObject(ReadJson(path), "", name, _values, In(path)));
        _content->_templates.emplace(name, std::move(file));
    }

    void ReadController(const std::string& name, const fs::path& path) {
        auto controller = AnimatorController::FromJson(ReadText(path), path);
        if (!controller) throw ContentError{controller.ErrorMessage()};
        _content->_controllers.emplace(name, std::make_shared<const AnimatorController>(std::move(controller).Value()));
    }

    void ReadSounds(const fs::path& path) {
        auto sounds = SoundCatalogue::Parse(ReadText(path), path.generic_string());
        if (!sounds) throw ContentError{sounds.ErrorMessage()};
        _content->_sounds = std::move(sounds).Value();
    }

    void ReadQuality(const fs::path& path) {
        auto levels = QualityLevels::Parse(ReadText(path), path.generic_string());
        if (!levels) throw ContentError{levels.ErrorMessage()};
        _content->_quality = std::move(levels).Value();
    }

    void ReadSprites(const fs::path& path) {
        const Where where = In(path);
        const Json j = ReadJson(path);
        std::set<std::string> seen;
        const Json& list = TopList(j, "sprites", where);
        for (size_t i = 0; i < list.size(); ++i) {
            std::string name = EntryName(list[i], seen, where, i);
            CheckKeys(list[i], {"name", "size", "color", "texture", "textureScale", "radius", "shadow", "glyph", "glyphColor", "glyphScale"},
                      where.Object(name), "a picture");
            Sprite sprite;
            sprite.name = name;
            auto size = list[i].find("size");
            bool ok = size != list[i].end() && size->is_array() && size->size() == 2 &&
                      std::all_of(size->begin(), size->end(), [](const Json& n) { return n.is_number() && n.get<double>() >= 0; });
            if (!ok) Fail(where, fmt::format("\"{}\": \"size\" must be [width, height] in pixels", name));
            sprite.nativeSize = Vec2{Float((*size)[0], where.Object(name)), Float((*size)[1], where.Object(name))};
            sprite.color = EntryColor(list[i], where, name);
            sprite.texture = EntryTexture(list[i], where, name);
            ReadSpriteShape(list[i], where.Object(name), sprite);
            _content->_sprites.emplace(name, sprite);
        }
    }

    // The optional shape keys of a picture: its corner radius, shadow and icon glyph.
    void ReadSpriteShape(const Json& entry, const Where& where, Sprite& sprite) {
        if (auto r = entry.find("radius"); r != entry.end()) {
            if (!r->is_number() || r->get<double>() < 0) Fail(where, "\"radius\" must be a number of canvas units, 0 or more");
            sprite.radius = r->get<float>();
        }
        if (auto s = entry.find("shadow"); s != entry.end()) {
            if (!s->is_boolean()) Fail(where, "\"shadow\" must be true or false");
            sprite.shadow = s->get<bool>();
        }
        if (auto g = entry.find("glyph"); g != entry.end()) {
            if (!g->is_string() || g->get<std::string>().empty()) Fail(where, "\"glyph\" must be a text of one or more characters");
            sprite.glyph = g->get<std::string>();
        }
        if (auto c = entry.find("glyphColor"); c != entry.end()) {
            std::optional<Color> color = c->is_string() ? Color::FromHex(c->get<std::string>()) : std::nullopt;
            if (!color) Fail(where, "\"glyphColor\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            sprite.glyphColor = *color;
        }
        if (auto k = entry.find("glyphScale"); k != entry.end()) {
            if (!k->is_number() || k->get<double>() <= 0 || k->get<double>() > 2) Fail(where, "\"glyphScale\" must be a number above 0, at most 2");
            sprite.glyphScale = k->get<float>();
        }
    }

    void ReadMaterials(const fs::path& path) {
        const Where where = In(path);
        const Json j = ReadJson(path);
        std::set<std::string> seen;
        const Json& list = TopList(j, "materials", where);
        for (size_t i = 0; i < list.size(); ++i) {
            std::string name = EntryName(list[i], seen, where, i);
            CheckKeys(list[i], {"name", "color", "texture", "textureScale"}, where.Object(name), "a material");
            _content->_materials.emplace(name, EntryMaterial(list[i], where, name));
        }
    }

    void ReadFolderIndex(const std::string& folder, const fs::path& path) {
        const Where where = In(path);
        const Json j = ReadJson(path);
        const Json& list = TopList(j, "templates", where);
        std::vector<std::string> names;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string()) Fail(where, fmt::format("entry {} must be a template name, got {}", i, Shown(list[i])));
            std::string name = list[i].get<std::string>();
            if (!_content->HasTemplate(name)) Fail(where, fmt::format("entry {}: no template named \"{}\"", i, name));
            names.push_back(std::move(name));
        }
        _content->_folders.emplace(folder, std::move(names));
    }

    ValueParser _values;
    std::shared_ptr<Content> _content;
    fs::path _reading;
};

Result<std::shared_ptr<const Content>> ContentLoader::Load(std::vector<fs::path> roots, const ComponentTypes& types) {
    auto catalogue = ContentCatalogue::Open(std::move(roots));
    if (!catalogue) return Error{catalogue.ErrorMessage()};
    return Load(std::move(catalogue).Value(), types);
}

Result<std::shared_ptr<const Content>> ContentLoader::Load(ContentCatalogue catalogue, const ComponentTypes& types) {
    Loading loading(types, std::move(catalogue));
    try {
        return std::shared_ptr<const Content>(loading.Run());
    } catch (const ContentError& e) {
        return Error{e.message};
    } catch (const std::exception& e) {
        // Bad content is refused, never a crash, even where no check foresaw the fault.
        return Error{fmt::format("{}: can't be read: {}",
                                 loading.reading().empty() ? "the content" : loading.reading().generic_string(), e.what())};
    }
}
