#include "engine/content/ContentJson.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "engine/content/ContentText.h"
#include "engine/core/Utf8.h"

namespace fs = std::filesystem;

namespace ContentReading {

namespace {
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string Where::Prefix() const {
    std::string text = file;
    if (!object.empty()) text += fmt::format(": object \"{}\"", object);
    if (!component.empty()) text += fmt::format(", component \"{}\"", component);
    if (!field.empty()) text += fmt::format(", field \"{}\"", field);
    return text;
}

[[noreturn]] void Fail(const Where& where, const std::string& problem) {
    throw ContentError{where.Prefix() + ": " + problem};
}

// How a file's value reads in a message: short values as written, containers by their kind.
std::string Shown(const Json& j) {
    if (j.is_array()) return "a list";
    if (j.is_object()) return "an object";
    if (j.is_null()) return "null";
    std::string text = j.dump();
    if (j.is_string()) text = "the string " + text;
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

std::string Number(double value) { return fmt::format("{}", value); }

std::string WithArticle(ArgumentKind kind) {
    return (kind == ArgumentKind::Int ? "an " : "a ") + std::string(ArgumentKindName(kind));
}


// " (did you mean "speed"?)" when one candidate is a likely typo of the name.
std::string Suggestion(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string* best = nullptr;
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (const std::string& c : candidates) {
        size_t d = EditDistance(name, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best ? fmt::format(" (did you mean \"{}\"?)", *best) : std::string();
}

std::vector<std::string> NamesOf(const FieldList& list) {
    std::vector<std::string> names;
    for (const FieldInfo& f : list.fields) names.push_back(f.name);
    return names;
}

void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const Where& where, const char* what) {
    for (const auto& item : j.items()) {
        const std::string& key = item.key();  // a named reference: clang 14 can't capture a binding
        bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; });
        if (known) continue;
        std::string list;
        std::vector<std::string> names;
        for (const char* a : allowed) {
            list += (list.empty() ? "" : ", ") + std::string(a);
            names.emplace_back(a);
        }
        Fail(where, fmt::format("unknown key \"{}\"{}; {} has: {}", key, Suggestion(key, names), what, list));
    }
}

// A content file's text, held to the limits.
std::string ReadText(const fs::path& path) {
    auto text = ContentText::Read(path);
    if (!text) throw ContentError{text.ErrorMessage()};
    return std::move(text).Value();
}

Json ReadJson(const fs::path& path) {
    const std::string text = ReadText(path);
    try {
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::exception& e) {
        // The library's text already says "parse error at line L, column C: ..."; drop its id.
        std::string what = e.what();
        if (size_t end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != std::string::npos)
            what = what.substr(end + 2);
        // It quotes what it read last, which may end inside a character.
        throw ContentError{fmt::format("{}: bad JSON: {}", path.generic_string(), Utf8::Repaired(what))};
    }
}

// A number for a float member: the file's number may be beyond what a float holds.
float Float(const Json& j, const Where& where) {
    const double value = j.get<double>();
    if (std::fabs(value) > std::numeric_limits<float>::max())
        Fail(where, fmt::format("{} doesn't fit: the field holds a float (up to {})", j.dump(),
                                Number(std::numeric_limits<float>::max())));
    return static_cast<float>(value);
}

}  // namespace ContentReading
