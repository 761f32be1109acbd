/*
 * Turns the text of a sounds.json into a map of checked clips, and looks clips up by name. Parse
 * checks the outer shape itself and hands each entry to ParseClip, which reads most optional keys
 * through Number and Flag. These helpers report a bad value by throwing a Refusal, which Parse
 * catches and turns into an Error. The first refused entry therefore refuses the whole file, and
 * no half-filled catalogue gets out.
 */
#include "engine/audio/SoundCatalogue.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

struct Refusal {
    std::string message;
};

// Both bounds are allowed values, and they are compared as double before the result is narrowed to
// float. A missing key gives otherwise; a key that is there with another type, null included, is
// refused.
float Number(const Json& j, const char* key, float least, float most, float otherwise, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return otherwise;
    if (!it->is_number() || it->get<double>() < least || it->get<double>() > most)
        throw Refusal{fmt::format("{}: \"{}\" is a number from {} to {}", where, key, least, most)};
    return it->get<float>();
}

bool Flag(const Json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_boolean()) throw Refusal{fmt::format("{}: \"{}\" is true or false", where, key)};
    return it->get<bool>();
}

// A file name inside sounds/: no folders, so an entry can't reach outside the content.
bool IsPlainFileName(const std::string& file) {
    // The shortest name that passes has one character before the extension, as in "a.ogg". The
    // size test also keeps size() - 4 from wrapping round on a short name.
    if (file.size() < 5 || file.substr(file.size() - 4) != ".ogg") return false;
    return file.find_first_of("/\\") == std::string::npos && file.front() != '.';
}

AudioClip ParseClip(const std::string& name, const Json& j, const std::string& where) {
    if (!j.is_object()) throw Refusal{where + ": a sound is an object {\"file\": ...}"};
    // Refusing unknown keys turns a misspelt "volum" into an error; otherwise the clip would
    // quietly play at the default volume.
    for (const auto& [key, value] : j.items())
        if (key != "file" && key != "volume" && key != "pitch" && key != "space" && key != "loop" && key != "music")
            throw Refusal{fmt::format("{}: unknown key \"{}\" (file, volume, pitch, space, loop, music)", where, key)};
    AudioClip clip;
    clip.name = name;
    auto file = j.find("file");
    if (file == j.end() || !file->is_string() || !IsPlainFileName(file->get<std::string>()))
        throw Refusal{where + ": \"file\" names an .ogg file in the sounds/ folder, without folders"};
    clip.file = file->get<std::string>();
    clip.volume = Number(j, "volume", 0, 1, 1, where);
    if (auto pitch = j.find("pitch"); pitch != j.end()) {
        if (!pitch->is_array() || pitch->size() != 2 || !(*pitch)[0].is_number() || !(*pitch)[1].is_number())
            throw Refusal{where + ": \"pitch\" is [lowest, highest]"};
        clip.pitchMin = (*pitch)[0].get<float>();
        clip.pitchMax = (*pitch)[1].get<float>();
        // Equal ends pass, so [1, 1] is a fixed pitch, while [1.05, 0.95] is refused.
        if (clip.pitchMin < 0.25f || clip.pitchMax > 4 || clip.pitchMin > clip.pitchMax)
            throw Refusal{where + ": \"pitch\" is [lowest, highest] from 0.25 to 4, lowest first"};
    }
    const std::string space = j.value("space", std::string("2D"));
    if (space != "2D" && space != "3D") throw Refusal{where + ": \"space\" is \"2D\" or \"3D\""};
    clip.spatial = space == "3D";
    clip.loop = Flag(j, "loop", where);
    clip.music = Flag(j, "music", where);
    return clip;
}

}  // namespace

Result<SoundCatalogue> SoundCatalogue::Parse(std::string_view text, const std::string& where) {
    // No callback and no exceptions: text that can't be parsed comes back as a discarded value,
    // tested next.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return Error{where + ": not valid JSON"};
    // The order matters: on a const object, [] may only be used for a key that exists, so contains
    // comes first. The size test refuses any second top-level key.
    if (!j.is_object() || !j.contains("sounds") || !j["sounds"].is_object() || j.size() != 1)
        return Error{where + ": the file is {\"sounds\": {NAME: {...}, ...}}"};
    SoundCatalogue catalogue;
    try {
        for (const auto& [name, entry] : j["sounds"].items())
            catalogue._clips.emplace(name, ParseClip(name, entry, fmt::format("{}: sound \"{}\"", where, name)));
    } catch (const Refusal& refusal) {
        return Error{refusal.message};
    }
    return catalogue;
}

// The pointer leads into the map, so it lasts no longer than the catalogue's entry. An unknown
// name gives nullptr.
const AudioClip* SoundCatalogue::Find(std::string_view name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? nullptr : &it->second;
}

std::vector<std::string> SoundCatalogue::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : _clips) names.push_back(name);
    return names;
}
