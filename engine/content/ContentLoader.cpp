/*
 * Turns a catalogue of files into one finished Content, or into an Error with a message. Load
 * builds a Loading object, whose Run sends each file by its relative path to a reader that fills
 * the shared Content. Failures inside travel as exceptions, mostly ContentError, and become a
 * Result only in Load. Folder indexes and references between files wait until the main pass is
 * over, because files come in path order and may name something read later.
 */
#include "engine/content/ContentLoader.h"

#include <algorithm>
#include <exception>
#include <set>

#include <fmt/core.h>

#include "engine/animation/AnimatorController.h"
#include "engine/content/CatalogueEntries.h"
#include "engine/content/Content.h"
#include "engine/content/ContentJson.h"
#include "engine/content/ObjectParser.h"
#include "engine/content/ReferenceCheck.h"
#include "engine/content/SoundReferences.h"
#include "engine/content/ValueParser.h"
#include "engine/render/QualityLevels.h"

namespace fs = std::filesystem;
using namespace ContentReading;

// Reads every file of the catalogue, one function per kind of file, then checks the references
// between them. Files of kinds the game doesn't read are left alone.
class ContentLoader::Loading {
public:
    // The Content stays mutable while the readers fill it and becomes const only in what Load
    // returns.
    Loading(const ComponentTypes& types, ContentCatalogue catalogue)
        : _values(types), _content(std::make_shared<Content>()) {
        _content->_catalogue = std::move(catalogue);
    }

    // Works once per object, since the return moves _content away. When a reader throws, the
    // half-filled Content is dropped with this object and no caller sees it.
    std::shared_ptr<Content> Run() {
        std::vector<std::pair<std::string, fs::path>> folders;
        for (auto& [relative, path] : _content->_catalogue.files()) {
            // Set before the file is touched, so that Load can name it if something other than a
            // ContentError is thrown.
            _reading = path;
            const fs::path rel(relative);
            std::vector<std::string> parts;
            // The number of parts fixes the depth: templates/Coin.json has two and is read, while
            // templates/old/Coin.json has three and matches no branch.
            for (auto& part : rel) parts.push_back(part.string());
            const bool json = rel.extension() == ".json";
            const std::string name = rel.stem().string();
            if (json && parts.size() == 2 && parts[0] == "scenes") ReadScene(name, path);
            else if (json && parts.size() == 2 && parts[0] == "templates") ReadTemplate(name, path);
            else if (json && parts.size() == 2 && parts[0] == "controllers") ReadController(name, path);
            else if (parts.size() == 3 && parts[0] == "resources" && parts[2] == "index.json")
                folders.emplace_back(parts[1], path);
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
        // The checks below span files, so an unforeseen failure in them is reported against "the
        // content" and not against the last index read.
        _reading.clear();

        // This must follow the whole pass: scenes/ sorts before templates/, so a scene is parsed
        // before the templates it may name are known.
        ReferenceCheck check(*_content, _content->_templates);
        for (auto& [name, file] : _content->_templates) check.CheckTemplate(name);
        for (auto& [name, file] : _content->_scenes) check.CheckScene(file);
        // An empty string means that nothing is unknown; otherwise the string is the message
        // itself.
        if (std::string unknown = SoundReferences::FirstUnknown(*_content); !unknown.empty())
            throw ContentError{unknown};
        return std::move(_content);
    }

    // The file being read, for a failure no check foresaw.
    const fs::path& reading() const { return _reading; }

private:
    // A place with only the file filled in; the readers narrow it with Object() once they know an
    // entry's name.
    static Where In(const fs::path& path) { return Where{path.generic_string(), {}, {}, {}}; }

    void ReadScene(const std::string& name, const fs::path& path) {
        const Where where = In(path);
        const Json j = ReadJson(path);
        if (!j.is_object()) Fail(where, "a scene file is an object {\"objects\": [...]}");
        CheckKeys(j, {"objects"}, where, "a scene file");
        auto objects = j.find("objects");
        // A missing key and a value of the wrong kind fail alike, but an empty list passes and
        // gives a scene without roots.
        if (objects == j.end() || !objects->is_array())
            Fail(where, "a scene file lists its root objects in \"objects\"");
        Content::File file{path, {}};
        for (const Json& o : *objects) file.roots.push_back(ParseObject(o, "", "GameObject", _values, where));
        _content->_scenes.emplace(name, std::move(file));
    }

    void ReadTemplate(const std::string& name, const fs::path& path) {
        Content::File file{path, {}};
        // The whole file is the one root object, so there is no "objects" list to unwrap as in a
        // scene.
        file.roots.push_back(ParseObject(ReadJson(path), "", name, _values, In(path)));
        _content->_templates.emplace(name, std::move(file));
    }

    void ReadController(const std::string& name, const fs::path& path) {
        auto controller = AnimatorController::FromJson(ReadText(path), path);
        // This parser reports through a Result. Its message is rethrown as a ContentError so that
        // Load handles one kind of foreseen failure; the sound and quality readers do the same.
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
        // The assignment engages the optional, which is how qualityLevels() tells content with a
        // quality.json from content without one.
        _content->_quality = std::move(levels).Value();
    }

    void ReadSprites(const fs::path& path) {
        const Where where = In(path);
        const Json j = ReadJson(path);
        // Lives for one file and is handed to each EntryName call. Names matter here because the
        // emplace below would keep the first of two equal ones and drop the second silently.
        std::set<std::string> seen;
        const Json& list = TopList(j, "sprites", where);
        for (size_t i = 0; i < list.size(); ++i) {
            std::string name = EntryName(list[i], seen, where, i);
            CheckKeys(list[i],
                      {"name", "size", "color", "texture", "textureScale", "radius", "shadow", "glyph", "glyphColor",
                       "glyphScale"},
                      where.Object(name), "a picture");
            Sprite sprite;
            sprite.name = name;
            auto size = list[i].find("size");
            // The order of the tests matters: the key must exist before it is dereferenced, and
            // each element must be a number before get. [64, 32] and [0, 0] pass; [64] and [64,
            // -1] fail.
            bool ok = size != list[i].end() && size->is_array() && size->size() == 2 &&
                      std::all_of(size->begin(), size->end(),
                                  [](const Json& n) { return n.is_number() && n.get<double>() >= 0; });
            if (!ok) Fail(where, fmt::format("\"{}\": \"size\" must be [width, height] in pixels", name));
            // Float still refuses what passed above but exceeds a float, such as 1e39.
            sprite.nativeSize = Vec2{Float((*size)[0], where.Object(name)), Float((*size)[1], where.Object(name))};
            sprite.color = EntryColor(list[i], where, name);
            sprite.texture = EntryTexture(list[i], where, name);
            ReadSpriteShape(list[i], where.Object(name), sprite);
            _content->_sprites.emplace(name, sprite);
        }
    }

    // The optional shape keys of a picture: its corner radius, shadow and icon glyph.
    void ReadSpriteShape(const Json& entry, const Where& where, Sprite& sprite) {
        // Each key here may be absent, and then the Sprite keeps its own default.
        if (auto r = entry.find("radius"); r != entry.end()) {
            if (!r->is_number() || r->get<double>() < 0)
                Fail(where, "\"radius\" must be a number of canvas units, 0 or more");
            sprite.radius = r->get<float>();
        }
        if (auto s = entry.find("shadow"); s != entry.end()) {
            if (!s->is_boolean()) Fail(where, "\"shadow\" must be true or false");
            sprite.shadow = s->get<bool>();
        }
        if (auto g = entry.find("glyph"); g != entry.end()) {
            // The type is tested first because get on another type throws the library's exception,
            // and the message would then lose the entry's name.
            if (!g->is_string() || g->get<std::string>().empty())
                Fail(where, "\"glyph\" must be a text of one or more characters");
            sprite.glyph = g->get<std::string>();
        }
        if (auto c = entry.find("glyphColor"); c != entry.end()) {
            // A value that isn't a string becomes nullopt too, so a wrong type and a malformed
            // colour share one failure.
            std::optional<Color> color = c->is_string() ? Color::FromHex(c->get<std::string>()) : std::nullopt;
            if (!color) Fail(where, "\"glyphColor\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            sprite.glyphColor = *color;
        }
        if (auto k = entry.find("glyphScale"); k != entry.end()) {
            if (!k->is_number() || k->get<double>() <= 0 || k->get<double>() > 2)
                Fail(where, "\"glyphScale\" must be a number above 0, at most 2");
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

    // Keeps the list's order and its repeats, since a folder's templates are used by index:
    // ["Coin", "Coin", "Gem"] puts Gem at 2. An empty list still registers the folder.
    void ReadFolderIndex(const std::string& folder, const fs::path& path) {
        const Where where = In(path);
        const Json j = ReadJson(path);
        const Json& list = TopList(j, "templates", where);
        std::vector<std::string> names;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string())
                Fail(where, fmt::format("entry {} must be a template name, got {}", i, Shown(list[i])));
            std::string name = list[i].get<std::string>();
            // Entries are counted from 0 in these messages, as in the list itself.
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
    // Passed on unchanged, as the message already names the folder.
    if (!catalogue) return Error{catalogue.ErrorMessage()};
    return Load(std::move(catalogue).Value(), types);
}

Result<std::shared_ptr<const Content>> ContentLoader::Load(ContentCatalogue catalogue, const ComponentTypes& types) {
    // Declared outside the try because the last handler asks it which file was being read.
    Loading loading(types, std::move(catalogue));
    try {
        return std::shared_ptr<const Content>(loading.Run());
    } catch (const ContentError& e) {
        // ContentError doesn't derive from std::exception, so the handler below wouldn't catch it;
        // its message already holds the place.
        return Error{e.message};
    } catch (const std::exception& e) {
        // Bad content is refused, never a crash, even where no check foresaw the fault.
        return Error{fmt::format("{}: can't be read: {}",
                                 loading.reading().empty() ? "the content" : loading.reading().generic_string(),
                                 e.what())};
    }
}
