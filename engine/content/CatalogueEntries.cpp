/*
 * Reads the pieces that entries of several catalogue files have in common: the list itself, then
 * an entry's name, color, texture and material. Values are checked before they are used, and a bad
 * one goes to Fail with a message for the content's author. The code relies on Fail not returning,
 * since the lines after it use the value just tested.
 */
#include "engine/content/CatalogueEntries.h"

#include <optional>
#include <utility>

#include <fmt/core.h>

namespace ContentReading {

// The result refers into j, so j must outlive it; a temporary would leave it dangling.
const Json& TopList(const Json& j, const char* key, const Where& where) {
    if (!j.is_object()) Fail(where, fmt::format("expected an object {{\"{}\": [...]}}", key));
    CheckKeys(j, {key}, where, "this file");
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) Fail(where, fmt::format("expected an object {{\"{}\": [...]}}", key));
    return *it;
}

// The caller owns seen and must pass the same set for all entries of one list, or duplicates go
// unnoticed. The index serves the messages given before a name is known.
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
    // A value that isn't a string becomes nullopt, so it gets the same message as a badly written
    // hex color. Only a missing key means white.
    std::optional<Color> color = it->is_string() ? Color::FromHex(it->get<std::string>()) : std::nullopt;
    if (!color)
        Fail(where, fmt::format("\"{}\": \"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\", got {}", name, Shown(*it)));
    return *color;
}

ProceduralTexture EntryTexture(const Json& entry, const Where& where, const std::string& name) {
    using Pattern = ProceduralTexture::Pattern;
    static const std::pair<const char*, Pattern> patterns[] = {{"None", Pattern::None},
                                                               {"Stripes", Pattern::Stripes},
                                                               {"Checks", Pattern::Checks},
                                                               {"Dots", Pattern::Dots},
                                                               {"Grid", Pattern::Grid}};
    ProceduralTexture texture;
    if (auto it = entry.find("texture"); it != entry.end()) {
        bool known = false;
        // A value that isn't a string matches no pattern, and so ends in the same refusal as an
        // unknown name. Without the key, the texture keeps its default pattern.
        for (auto& [text, pattern] : patterns)
            if (it->is_string() && it->get<std::string>() == text) {
                texture.pattern = pattern;
                known = true;
            }
        if (!known)
            Fail(where, fmt::format("\"{}\": \"texture\" must be one of None, Stripes, Checks, Dots, Grid, got {}",
                                    name, Shown(*it)));
    }
    if (auto it = entry.find("textureScale"); it != entry.end()) {
        // Zero is refused and 100 is accepted; the test is made on the double, before narrowing.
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

}  // namespace ContentReading
