#include "engine/animation/AnimatorControllers.h"

#include <fmt/core.h>

#include <map>
#include <mutex>

#include "engine/animation/AnimatorController.h"

namespace {

struct CacheEntry {
    std::filesystem::file_time_type written;
    uintmax_t size = 0;
    std::shared_ptr<const AnimatorController> controller;
};

// Hosts may run on several threads in one test process.
std::mutex cacheMutex;
std::map<std::string, CacheEntry> cache;

}  // namespace

AnimatorControllers::AnimatorControllers(Host&) : _roots{BuiltInContent()} {}

std::filesystem::path AnimatorControllers::BuiltInContent() {
    return std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "content";
}

void AnimatorControllers::SetSearchRoots(std::vector<std::filesystem::path> roots) { _roots = std::move(roots); }

std::filesystem::path AnimatorControllers::Locate(std::string_view name) const {
    const std::filesystem::path relative = std::filesystem::path("controllers") / (std::string(name) + ".json");
    for (auto root = _roots.rbegin(); root != _roots.rend(); ++root) {
        std::error_code error;
        std::filesystem::path file = *root / relative;
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return {};
}

Result<std::shared_ptr<const AnimatorController>> AnimatorControllers::Find(std::string_view name) const {
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..")
        return Error{fmt::format("\"{}\" is not an animator controller name (a file name under controllers/, "
                                 "without .json)", name)};
    std::filesystem::path file = Locate(name);
    if (file.empty()) {
        std::string roots;
        for (auto& root : _roots) roots += fmt::format("{}{}", roots.empty() ? "" : ", ", root.generic_string());
        return Error{fmt::format("animator controller \"{}\" not found: no controllers/{}.json under {}", name, name,
                                 roots.empty() ? "(no content roots)" : roots)};
    }

    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    const auto size = std::filesystem::file_size(file, error);
    const std::string key = std::filesystem::absolute(file, error).lexically_normal().string();
    {
        std::lock_guard lock(cacheMutex);
        auto it = cache.find(key);
        if (it != cache.end() && it->second.written == written && it->second.size == size) return it->second.controller;
    }
    auto loaded = AnimatorController::Load(file);
    if (!loaded) return Error{loaded.ErrorMessage()};
    auto shared = std::make_shared<const AnimatorController>(std::move(loaded).Value());
    std::lock_guard lock(cacheMutex);
    cache[key] = CacheEntry{written, size, shared};
    return shared;
}
