/*
 * Turns the JSON of one object entry into a ContentObject, recursing through its children and
 * handing component entries to ValueParser. The name is settled first, because the object path
 * built from it goes into the error messages that follow. Only the form of the data is checked
 * here; whether templates, paths and overridden components exist is left to ReferenceCheck. The
 * code after a Fail call relies on that call not returning.
 */
#include "engine/content/ObjectParser.h"

#include <algorithm>
#include <optional>

#include <fmt/core.h>

#include "engine/core/Vec3.h"

namespace ContentReading {

namespace {
// An absent key gives nullopt rather than a zero vector, so the result keeps "not written" apart
// from [0, 0, 0].
std::optional<Vec3> Vector3(const Json& transform, const char* key, const Where& where) {
    auto it = transform.find(key);
    if (it == transform.end()) return std::nullopt;
    bool ok = it->is_array() && it->size() == 3 &&
              std::all_of(it->begin(), it->end(), [](const Json& n) { return n.is_number(); });
    if (!ok) Fail(where, fmt::format("transform \"{}\" must be [x, y, z], got {}", key, Shown(*it)));
    return Vec3{Float((*it)[0], where), Float((*it)[1], where), Float((*it)[2], where)};
}
}  // namespace

ContentObject ParseObject(const Json& j, const std::string& parentPath, const std::string& defaultName,
                          const ValueParser& values, const Where& file) {
    if (!j.is_object()) Fail(file.Object(parentPath), "an object entry must be a JSON object, got " + Shown(j));
    ContentObject o;
    // Read before anything else, since it supplies the default name and decides which keys are
    // allowed. An empty string is refused, so an empty templateName can stand for a plain object
    // from here on.
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            Fail(file.Object(parentPath), "\"template\" must be a template's name");
        o.templateName = it->get<std::string>();
    }
    std::string name = o.templateName.empty() ? defaultName : o.templateName;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) Fail(file.Object(parentPath), "\"name\" must be a string, got " + Shown(*it));
        o.name = it->get<std::string>();
        name = *o.name;
    }
    // A child "Handle" under the parent path "Room/Door" gets "Room/Door/Handle"; a root has an
    // empty parent path and gets just its name.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    const Where where = file.Object(path);

    // A plain object's key list leaves out "overrides", as there is no template inside it to
    // override.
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
        // Tested as a 64-bit number before the cast to int, so a huge value can't be cut down to
        // one that looks valid.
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
            Fail(where,
                 "\"overrides\" must map object paths inside the template (\"\" for its root) to component entries");
        for (auto& [inner, entries] : it->items()) {
            if (!entries.is_array())
                Fail(where, fmt::format("overrides at \"{}\" must be a list of component entries", inner));
            // The error location joins the instance's path and the inner path, while data.path
            // below keeps only the inner part, which ReferenceCheck walks from the template's
            // root. The key "" means that root.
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
        // A nameless child falls back to its template's name, or to "GameObject" when it has none.
        // ReferenceCheck and SoundReferences apply the same fallback, so their messages show the
        // same paths.
        for (const Json& child : *it) o.children.push_back(ParseObject(child, path, "GameObject", values, file));
    }
    return o;
}

}  // namespace ContentReading
