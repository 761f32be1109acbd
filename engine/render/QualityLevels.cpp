#include "engine/render/QualityLevels.h"

#include <fmt/core.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Host.h"

using Json = nlohmann::json;

QualityLevels::QualityLevels(Host& host)
    : _host(host), _roots{std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "content"} {}

void QualityLevels::SetSearchRoots(std::vector<std::filesystem::path> roots) { _roots = std::move(roots); }

Result<void> QualityLevels::Load() {
    for (auto root = _roots.rbegin(); root != _roots.rend(); ++root) {
        std::error_code error;
        if (std::filesystem::is_regular_file(*root / "quality.json", error)) return LoadFile(*root / "quality.json");
    }
    std::string roots;
    for (auto& root : _roots) roots += fmt::format("{}{}", roots.empty() ? "" : ", ", root.generic_string());
    _loaded = true;
    return Error{fmt::format("no quality.json under {}", roots.empty() ? "(no content roots)" : roots)};
}

Result<void> QualityLevels::LoadFile(const std::filesystem::path& file) {
    _loaded = true;
    const std::string name = file.generic_string();
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{fmt::format("{}: cannot open the quality levels file", name)};
    std::ostringstream text;
    text << in.rdbuf();
    const Json root = Json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) return Error{fmt::format("{}: not valid JSON", name)};
    if (!root.is_object()) return Error{fmt::format("{}: the file must be an object with \"levels\"", name)};
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "levels" && it.key() != "default")
            return Error{fmt::format("{}: unknown key \"{}\" (expected \"levels\", \"default\")", name, it.key())};

    auto levels = root.find("levels");
    if (levels == root.end() || !levels->is_array() || levels->empty())
        return Error{fmt::format("{}: \"levels\" must be a non-empty list of names", name)};
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Json& level : *levels) {
        if (!level.is_string() || level.get_ref<const std::string&>().empty())
            return Error{fmt::format("{}: level {} must be a non-empty name", name, names.size() + 1)};
        if (!seen.insert(level.get<std::string>()).second)
            return Error{fmt::format("{}: level \"{}\" is listed twice", name, level.get<std::string>())};
        names.push_back(level.get<std::string>());
    }
    int initial = 0;
    if (auto d = root.find("default"); d != root.end()) {
        if (!d->is_number_integer() || d->get<int64_t>() < 0 || d->get<int64_t>() >= static_cast<int64_t>(names.size()))
            return Error{fmt::format("{}: \"default\" must be a level index from 0 to {}", name, names.size() - 1)};
        initial = d->get<int>();
    }
    _names = std::move(names);
    _level = initial;
    return {};
}

void QualityLevels::EnsureLoaded() {
    if (_loaded) return;
    if (auto loaded = Load(); !loaded)
        _host.log().Write(LogLevel::Error, loaded.ErrorMessage(), _host.clock().realtimeSinceStartup);
}

const std::vector<std::string>& QualityLevels::names() {
    EnsureLoaded();
    return _names;
}

int QualityLevels::level() {
    EnsureLoaded();
    return _level;
}

void QualityLevels::SetLevel(int index) {
    EnsureLoaded();
    if (index < 0 || index >= static_cast<int>(_names.size())) {
        _host.log().Write(LogLevel::Warning,
                          fmt::format("Quality level {} does not exist (there are {})", index, _names.size()),
                          _host.clock().realtimeSinceStartup);
        return;
    }
    if (index == _level) return;
    _level = index;
    levelChanged.Invoke(index);
}
