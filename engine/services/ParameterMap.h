#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/services/AnalyticsValue.h"

// The parameters of one analytics event, kept in the order they were added (the services write
// them in that order). Setting a name again replaces its value in place.
template <typename V>
class ParameterMap {
public:
    using Entry = std::pair<std::string, V>;

    ParameterMap() = default;
    ParameterMap(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) Set(e.first, e.second);
    }

    void Set(std::string_view name, V value) {
        for (Entry& e : _entries)
            if (e.first == name) {
                e.second = std::move(value);
                return;
            }
        _entries.emplace_back(std::string(name), std::move(value));
    }
    const V* Find(std::string_view name) const {
        for (const Entry& e : _entries)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
};

// What the mobile app analytics service takes: values of any JSON kind.
using AnalyticsParameters = ParameterMap<AnalyticsValue>;
// What the attribution and cloud analytics services take: texts only.
using TextParameters = ParameterMap<std::string>;

// The map as one JSON object, in order ("{}" when empty).
std::string ToJson(const AnalyticsParameters& parameters);
std::string ToJson(const TextParameters& parameters);
