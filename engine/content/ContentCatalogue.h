#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

// The content the game plays: the built-in folder with any number of folders laid over it, file
// by file (a file in a later folder replaces the one at the same relative path). Every loader of
// content asks this one catalogue which file wins at a path.
class ContentCatalogue {
public:
    // Lists every file under the folders; fails when one is missing or can't be listed.
    static Result<ContentCatalogue> Open(std::vector<std::filesystem::path> roots);

    // The built-in content: share/tumblerun/content beside an installed game's bin/ folder, or,
    // for a game run from its build tree, the source tree's content/ folder.
    static std::filesystem::path BuiltInFolder();
    // The sounds rendered at build time: the installed content's sounds/ folder, or the build
    // tree's (they are made from sounds/*.json, never kept in the source tree).
    static std::vector<std::filesystem::path> RenderedSoundFolders();

    const std::vector<std::filesystem::path>& roots() const { return _roots; }
    // Relative path ("controllers/Runner.json") → the file that wins, in path order.
    const std::map<std::string, std::filesystem::path, std::less<>>& files() const { return _files; }
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;

private:
    std::vector<std::filesystem::path> _roots;
    std::map<std::string, std::filesystem::path, std::less<>> _files;
};
