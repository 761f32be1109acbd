#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundCatalogue.h"
#include "engine/content/ContentCatalogue.h"
#include "engine/content/ContentObject.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/QualityLevels.h"
#include "engine/render/Sprite.h"

class AnimatorController;
class Host;

// Everything in the content catalogue, parsed and checked: scenes, templates, resource folders,
// the picture and material catalogues, animator controllers and quality levels. One Content
// serves any number of hosts; each host builds its own objects and its own Material objects from it.
class Content : public std::enable_shared_from_this<Content> {
public:
    // Registers every scene, template and resource folder on the host, and gives the host's
    // systems their catalogues, animator controllers and quality levels.
    void InstallInto(Host& host) const;

    std::vector<std::string> SceneNames() const;
    std::vector<std::string> TemplateNames() const;
    bool HasScene(std::string_view name) const { return _scenes.find(name) != _scenes.end(); }
    bool HasTemplate(std::string_view name) const { return _templates.find(name) != _templates.end(); }
    // A resource folder's templates in index order; null when there is no such folder.
    const std::vector<std::string>* Folder(std::string_view name) const;
    const std::map<std::string, Sprite, std::less<>>& sprites() const { return _sprites; }
    const std::map<std::string, Material, std::less<>>& materials() const { return _materials; }
    bool HasController(std::string_view name) const { return _controllers.find(name) != _controllers.end(); }
    // Null when the content has no quality.json.
    const QualityLevels::List* qualityLevels() const { return _quality ? &*_quality : nullptr; }
    const ContentCatalogue& catalogue() const { return _catalogue; }
    // sounds.json (empty when the content has none).
    const SoundCatalogue& sounds() const { return _sounds; }
    // Where a sound's file is: sounds/FILE in the content, else among the sounds rendered at build time.
    std::optional<std::filesystem::path> ResolveSound(const std::string& file) const;

    // The file that wins at a path relative to the content folders ("controllers/Runner.json").
    std::optional<std::filesystem::path> ResolveFile(std::string_view relativePath) const {
        return _catalogue.Resolve(relativePath);
    }

    struct File {
        std::filesystem::path path;
        std::vector<ContentObject> roots;  // a template file has exactly one
    };

private:
    friend class ContentLoader;
    friend class ContentBuild;
    friend class SoundReferences;

    std::map<std::string, File, std::less<>> _scenes;
    std::map<std::string, File, std::less<>> _templates;
    std::map<std::string, std::vector<std::string>, std::less<>> _folders;
    std::map<std::string, Sprite, std::less<>> _sprites;
    std::map<std::string, Material, std::less<>> _materials;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> _controllers;
    std::optional<QualityLevels::List> _quality;
    SoundCatalogue _sounds;
    ContentCatalogue _catalogue;
};
