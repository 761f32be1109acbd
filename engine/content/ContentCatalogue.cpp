/*
 * Builds a map from relative path to winning file by walking the roots in order, and works out
 * where an installed game or a build tree keeps its content. Resolve looks only in that map, so a
 * file added to disk after Open is not found.
 */
#include "engine/content/ContentCatalogue.h"

#include <fmt/core.h>

#include <system_error>

namespace fs = std::filesystem;

Result<ContentCatalogue> ContentCatalogue::Open(std::vector<fs::path> roots) {
    ContentCatalogue catalogue;
    for (const fs::path& root : roots) {
        std::error_code error;
        if (!fs::is_directory(root, error))
            return Error{fmt::format("{}: the content folder doesn't exist", root.generic_string())};
        for (auto it = fs::recursive_directory_iterator(root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file(error)) continue;
            // Assignment, not emplace, lets a later root win: with sprites.json in both of two
            // roots, the second root's path stays.
            catalogue._files[fs::relative(it->path(), root, error).generic_string()] = it->path();
        }
        if (error) return Error{fmt::format("{}: can't be listed: {}", root.generic_string(), error.message())};
    }
    catalogue._roots = std::move(roots);
    return catalogue;
}

fs::path ContentCatalogue::BuiltInFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Two parents up from the executable: /opt/game/bin/run gives
        // /opt/game/share/tumblerun/content.
        fs::path installed = executable.parent_path().parent_path() / "share" / "tumblerun" / "content";
        if (fs::is_directory(installed, error)) return installed;
    }
    return fs::path(TUMBLERUN_SOURCE_DIR) / "content";
}

std::vector<fs::path> ContentCatalogue::RenderedSoundFolders() {
    return {BuiltInFolder() / "sounds", fs::path(TUMBLERUN_GENERATED_CONTENT_DIR) / "sounds"};
}

std::optional<fs::path> ContentCatalogue::Resolve(std::string_view relativePath) const {
    // The match is exact, with forward slashes as generic_string wrote the keys.
    auto it = _files.find(relativePath);
    if (it == _files.end()) return std::nullopt;
    return it->second;
}
