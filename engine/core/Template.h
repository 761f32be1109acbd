#pragma once

#include <string>

// Names a template: a tree of objects that Instantiate builds. Only the name is held, so one
// Template value works on every host that knows a template of that name.
struct Template {
    std::string name;
    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const Template&, const Template&) = default;
};
