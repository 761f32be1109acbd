#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Template.h"

// Resource folders of the current host: the templates a folder lists, in index order.
class Resources {
public:
    static std::vector<Template> LoadAll(std::string_view folder);
};
