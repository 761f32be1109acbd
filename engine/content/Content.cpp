/*
 * Makes loaded content usable on a host. InstallInto hands its catalogues and settings to the
 * host's systems, and registers a function for each scene and template that builds it on demand.
 * Such a function runs a ContentBuild, which creates the objects and records their field values,
 * then calls Finish to write them. The registered functions share ownership of the Content,
 * because the recorded values are pointers into its files.
 */
#include "engine/content/Content.h"

#include "engine/audio/AudioSystem.h"

#include <deque>
#include <map>
#include <utility>

#include <fmt/core.h>

#include "engine/animation/AnimatorControllers.h"
#include "engine/content/ContentAssets.h"
#include "engine/core/Host.h"
#include "engine/data/ComponentType.h"
#include "engine/data/FieldContext.h"
#include "engine/data/FieldInfo.h"

// Builds one scene or one template on a host. Objects and components come first, the whole
// tree of the file; fields are written at the end, so a reference may name any object in the
// file, and an instance's overrides replace what its template set.
class ContentBuild {
public:
    ContentBuild(Host& host, const Content& content)
        : _host(host), _content(content), _assets(host.System<ContentAssets>()) {}

    GameObject& BuildTemplate(const std::string& name) { return BuildTemplate(name, nullptr); }

    // References between roots can point forwards, because the roots are all in the scope before
    // Finish resolves a path.
    void BuildScene(const Content::File& file) {
        Scope& scope = NewScope(false);
        for (const ContentObject& node : file.roots)
            scope.roots.push_back(&BuildObject(node, nullptr, scope, "GameObject"));
    }

    // Writes every field recorded, in file order.
    void Finish() {
        // Each value is resolved in the scope it was recorded with, so the same path can mean
        // different objects in a scene and in a template used there.
        for (const Write& w : _writes) {
            Context context(*this, *w.scope);
            w.field->write(w.object, *w.value, context);
        }
        _writes.clear();
    }

    const std::string& error() const { return _error; }

private:
    // The objects among which one file's paths are looked up. A scene has one, and each template
    // instance gets its own, so two instances of a template don't find each other's objects.
    struct Scope {
        std::vector<GameObject*> roots;
        bool isTemplate = false;
    };
    // One field value waiting to be written. It owns nothing: the value lies in the Content's
    // files and the scope in _scopes, so both must stay put until Finish.
    struct Write {
        void* object;
        const FieldInfo* field;
        const FieldValue* value;
        const Scope* scope;
    };

    // What a field sees while it is written: object paths go to the scope of that write, while
    // sprite and material names go to the host's ContentAssets whatever the scope.
    class Context : public FieldContext {
    public:
        Context(ContentBuild& build, const Scope& scope) : _build(build), _scope(scope) {}
        GameObject* FindObject(const std::string& path) override { return _build.Find(_scope, path); }
        void FindSprite(const std::string& name, Sprite& into) override {
            // An unknown name resets the field to a default Sprite, so no earlier picture is left
            // in it.
            into = _build._assets.FindSprite(name).value_or(Sprite{});
        }
        std::shared_ptr<Material> FindMaterial(const std::string& name) override {
            return _build._assets.FindMaterial(name);
        }

    private:
        ContentBuild& _build;
        const Scope& _scope;
    };

    // The name must be a key of _templates, as it is looked up without a test, and the file needs
    // at least one root. Only the first root is built. An instance takes the scope through built,
    // to search it for the objects its overrides name.
    GameObject& BuildTemplate(const std::string& name, const Scope** built) {
        Scope& scope = NewScope(true);
        GameObject& root = BuildObject(_content._templates.find(name)->second.roots.front(), nullptr, scope, name);
        scope.roots.push_back(&root);
        if (built) *built = &scope;
        return root;
    }

    Scope& NewScope(bool isTemplate) {
        _scopes.emplace_back();
        _scopes.back().isTemplate = isTemplate;
        return _scopes.back();
    }

    GameObject* Find(const Scope& scope, std::string_view path) const {
        // A template's paths start below its root, so they still hold when an instance renames
        // that root. A scene's paths start with a root's name: "Level/Door/Handle" picks the root
        // "Level" and looks for "Door/Handle" under it.
        if (scope.isTemplate) {
            Transform* found = scope.roots.front()->transform().Find(path);
            return found ? &found->gameObject() : nullptr;
        }
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        // The first root with the name decides: if the rest of the path isn't under it, a later
        // root of the same name isn't tried.
        for (GameObject* root : scope.roots)
            if (root->name == first) {
                Transform* found = root->transform().Find(slash == std::string_view::npos ? std::string_view{}
                                                                                          : path.substr(slash + 1));
                return found ? &found->gameObject() : nullptr;
            }
        return nullptr;
    }

    // Later writes of the same field of the same component replace earlier ones: an override
    // replaces the template's value, a list or an event's calls included.
    void Record(void* object, const FieldInfo* field, const FieldValue* value, const Scope* scope) {
        // The index stored is the place the new write is about to take. If a template records a
        // speed of 5 at place 3 and an instance then sets 8, place 3 now holds 8 with the
        // instance's scope, and the field is written once, in its old turn.
        auto [it, added] = _writeIndex.try_emplace({object, field}, _writes.size());
        if (added) _writes.push_back({object, field, value, scope});
        else _writes[it->second] = {object, field, value, scope};
    }

    void AddComponents(GameObject& object, const std::vector<ContentObject::ComponentData>& list, const Scope& scope) {
        for (const ContentObject::ComponentData& data : list) {
            // The component exists and has its enabled state from here on, but its fields keep
            // their defaults until Finish.
            Component& c = object.AddComponent(data.type->Create(), data.type->passes);
            if (data.enabled) c.SetEnabled(*data.enabled);
            void* self = data.type->as(c);
            for (auto& [field, value] : data.values) Record(self, field, &value, &scope);
        }
    }

    // Unset values leave the object as it is. For an instance, this runs a second time on the
    // template's root, so what the node leaves out keeps the template's setting.
    void Place(GameObject& o, const ContentObject& node, Transform* parent) {
        if (node.tag) o.tag = *node.tag;
        if (node.layer) o.SetLayer(*node.layer);
        if (node.active) o.SetActive(*node.active);
        Transform& t = o.transform();
        // The parent comes first, so that the local values below are set relative to it.
        if (parent) t.SetParent(parent, false);
        if (node.position) t.SetLocalPosition(*node.position);
        if (node.rotation) t.SetLocalRotation(Quaternion::Euler(*node.rotation));
        if (node.scale) t.SetLocalScale(*node.scale);
    }

    // The default name is used when the node has none: a template's root takes the template's
    // name. A node that names a template is handed to BuildInstance, which may come back here for
    // templates within templates.
    GameObject& BuildObject(const ContentObject& node, Transform* parent, const Scope& scope,
                            const std::string& defaultName) {
        if (!node.templateName.empty()) return BuildInstance(node, parent, scope);
        GameObject& o = _host.CreateGameObject(node.name.value_or(defaultName));
        Place(o, node, parent);
        AddComponents(o, node.components, scope);
        for (const ContentObject& child : node.children) BuildObject(child, &o.transform(), scope, "GameObject");
        return o;
    }

    // The order carries the meaning: the template records its values first, so that the overrides,
    // recorded later, replace them. Components and children added by the instance come last and
    // belong to the outer file.
    GameObject& BuildInstance(const ContentObject& node, Transform* parent, const Scope& outer) {
        const Scope* inner = nullptr;
        GameObject& root = BuildTemplate(node.templateName, &inner);
        if (node.name) root.name = *node.name;
        Place(root, node, parent);
        for (const ContentObject::ComponentData& o : node.overrides) {
            Component* target = nullptr;
            // Two scopes are at work: the override's path is searched in the template's own scope,
            // while its values are recorded with the outer one, where the names they use were
            // written. If the object has several matching components, the first is taken.
            if (GameObject* at = Find(*inner, o.path))
                for (auto& c : at->components())
                    if (o.type->Matches(*c)) {
                        target = c.get();
                        break;
                    }
            // Only the first miss is kept as the error; the remaining overrides are still applied.
            if (!target) {
                // The loader checked every override; a miss here is a bug worth a message, not a crash.
                if (_error.empty())
                    _error = fmt::format("template \"{}\" has no {} at \"{}\"", node.templateName, o.type->name,
                                         o.path);
                continue;
            }
            if (o.enabled) target->SetEnabled(*o.enabled);
            void* self = o.type->as(*target);
            for (auto& [field, value] : o.values) Record(self, field, &value, &outer);
        }
        // Added after the overrides, so an override can't land on a component that the instance
        // itself brings.
        AddComponents(root, node.components, outer);
        for (const ContentObject& child : node.children) BuildObject(child, &root.transform(), outer, "GameObject");
        return root;
    }

    Host& _host;
    const Content& _content;
    ContentAssets& _assets;
    std::deque<Scope> _scopes;  // stable addresses for the writes
    std::vector<Write> _writes;
    std::map<std::pair<const void*, const FieldInfo*>, size_t> _writeIndex;
    std::string _error;
};

// The content's own sounds/ folder wins over the rendered ones, which are tried in order. Passing
// an error code makes a path that can't be checked count as no file instead of throwing.
std::optional<std::filesystem::path> Content::ResolveSound(const std::string& file) const {
    if (auto path = _catalogue.Resolve("sounds/" + file)) return path;
    std::error_code error;
    for (const std::filesystem::path& folder : ContentCatalogue::RenderedSoundFolders()) {
        std::filesystem::path path = folder / file;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

void Content::InstallInto(Host& host) const {
    // The Content must already be held by a shared_ptr, or this throws. The copies in the
    // functions below keep it alive as long as the host holds them.
    std::shared_ptr<const Content> self = shared_from_this();
    host.System<AudioSystem>().SetCatalogue(_sounds,
                                            [self](const std::string& file) { return self->ResolveSound(file); });
    host.System<ContentAssets>().SetCatalogues(_sprites, _materials);
    auto& controllers = host.System<AnimatorControllers>();
    for (auto& [name, controller] : _controllers) controllers.Add(name, controller);
    if (_quality) host.System<QualityLevels>().SetLevels(*_quality);
    // Named references, not structured bindings: clang 14 (the fuzz build) can't capture those.
    for (auto& entry : _scenes) {
        const File& file = entry.second;
        // file refers into _scenes and stays valid through self. Each call makes a new
        // ContentBuild, so no writes carry over from one load to the next.
        host.scenes().Register(entry.first, [self, &file](Host& h) -> Result<void> {
            h.BeginBuild();
            ContentBuild build(h, *self);
            build.BuildScene(file);
            // Fields are written before EndBuild, so the build ends with the values already in
            // place.
            build.Finish();
            h.EndBuild();
            if (!build.error().empty()) return Error{fmt::format("{}: {}", file.path.generic_string(), build.error())};
            return {};
        });
    }
    for (auto& entry : _templates) {
        const std::string& name = entry.first;
        const File& file = entry.second;
        host.templates().Register(name, [self, name, &file](Host& h) -> GameObject& {
            h.BeginBuild();
            ContentBuild build(h, *self);
            GameObject& root = build.BuildTemplate(name);
            build.Finish();
            h.EndBuild();
            // The function has to return an object, so an override that missed is logged here and
            // the object is still handed out; a scene reports the same miss as a failed load.
            if (!build.error().empty())
                h.log().Write(LogLevel::Error, fmt::format("{}: {}", file.path.generic_string(), build.error()),
                              h.clock().realtimeSinceStartup);
            return root;
        });
    }
    for (auto& [name, templates] : _folders) host.templates().RegisterFolder(name, templates);
}

std::vector<std::string> Content::SceneNames() const {
    std::vector<std::string> names;
    for (auto& [name, file] : _scenes) names.push_back(name);
    return names;
}

std::vector<std::string> Content::TemplateNames() const {
    std::vector<std::string> names;
    for (auto& [name, file] : _templates) names.push_back(name);
    return names;
}

// nullptr means there is no such folder, which differs from a folder with an empty list. The
// pointer leads into this Content and must not outlive it.
const std::vector<std::string>* Content::Folder(std::string_view name) const {
    auto it = _folders.find(name);
    return it == _folders.end() ? nullptr : &it->second;
}
