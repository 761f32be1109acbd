#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/FieldList.h"
#include "engine/data/MethodInfo.h"

// The content loader's reading of JSON: where a value sits, failures that name it, and the checks
// every kind of file shares. A failure throws ContentError; ContentLoader::Load turns it into its
// result.
namespace ContentReading {

using Json = nlohmann::ordered_json;

struct ContentError {
    std::string message;
};

// Where a value sits in the content, for messages: file, object path, component and field.
struct Where {
    std::string file;
    std::string object;
    std::string component;
    std::string field;

    Where Object(std::string path) const { return {file, std::move(path), {}, {}}; }
    Where Component(std::string type) const { return {file, object, std::move(type), {}}; }
    Where Field(std::string name) const { return {file, object, component, std::move(name)}; }

    std::string Prefix() const;
};

[[noreturn]] void Fail(const Where& where, const std::string& problem);
// How a file's value reads in a message: short values as written, containers by their kind.
std::string Shown(const Json& j);
std::string Number(double value);
std::string WithArticle(ArgumentKind kind);
// " (did you mean "speed"?)" when one candidate is a likely typo of the name.
std::string Suggestion(std::string_view name, const std::vector<std::string>& candidates);
std::vector<std::string> NamesOf(const FieldList& list);
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const Where& where, const char* what);
// A content file's text, held to the limits.
std::string ReadText(const std::filesystem::path& path);
Json ReadJson(const std::filesystem::path& path);
// A number for a float member: the file's number may be beyond what a float holds.
float Float(const Json& j, const Where& where);

}  // namespace ContentReading
