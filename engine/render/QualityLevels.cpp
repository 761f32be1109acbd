/*
 * Turns the text of a quality level file into a checked list of names, and keeps the current level
 * as an index into such a list. Parse returns the first problem it meets as an Error and changes
 * no member; SetLevels takes over a List, and SetLevel then moves within it and tells the
 * listeners.
 */
#include "engine/render/QualityLevels.h"

#include <fmt/core.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Host.h"

using Json = nlohmann::json;

QualityLevels::QualityLevels(Host& host) : _host(host) {}

Result<QualityLevels::List> QualityLevels::Parse(std::string_view text, const std::string& name) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception&) {
        return Error{fmt::format("{}: not valid JSON", name)};
    }
    if (!root.is_object()) return Error{fmt::format("{}: the file must be an object with \"levels\"", name)};
    // A misspelled key is reported here rather than silently ignored.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "levels" && it.key() != "default")
            return Error{fmt::format("{}: unknown key \"{}\" (expected \"levels\", \"default\")", name, it.key())};

    auto levels = root.find("levels");
    if (levels == root.end() || !levels->is_array() || levels->empty())
        return Error{fmt::format("{}: \"levels\" must be a non-empty list of names", name)};
    List list;
    std::set<std::string> seen;
    for (const Json& level : *levels) {
        // The names accepted so far give the position, counted from 1: a bad third entry is
        // reported as level 3.
        if (!level.is_string() || level.get_ref<const std::string&>().empty())
            return Error{fmt::format("{}: level {} must be a non-empty name", name, list.names.size() + 1)};
        if (!seen.insert(level.get<std::string>()).second)
            return Error{fmt::format("{}: level \"{}\" is listed twice", name, level.get<std::string>())};
        list.names.push_back(level.get<std::string>());
    }
    if (auto d = root.find("default"); d != root.end()) {
        // Compared as 64-bit before narrowing to int, so a huge number cannot wrap into range.
        // With three names, 0 to 2 pass; 1.0 fails as it is not an integer.
        if (!d->is_number_integer() || d->get<int64_t>() < 0 ||
            d->get<int64_t>() >= static_cast<int64_t>(list.names.size()))
            return Error{
                fmt::format("{}: \"default\" must be a level index from 0 to {}", name, list.names.size() - 1)};
        list.initial = d->get<int>();
    }
    return list;
}

// Does not check the initial index, as Parse does, and does not invoke levelChanged.
void QualityLevels::SetLevels(const List& levels) {
    _names = levels.names;
    _level = levels.initial;
}

void QualityLevels::SetLevel(int index) {
    if (index < 0 || index >= static_cast<int>(_names.size())) {
        _host.log().Write(LogLevel::Warning,
                          fmt::format("Quality level {} does not exist (there are {})", index, _names.size()),
                          _host.clock().realtimeSinceStartup);
        return;
    }
    if (index == _level) return;
    // Stored before the event, so a listener that reads the level sees the new one.
    _level = index;
    levelChanged.Invoke(index);
}
