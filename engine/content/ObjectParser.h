#pragma once

#include <string>

#include "engine/content/ContentJson.h"
#include "engine/content/ContentObject.h"
#include "engine/content/ValueParser.h"

namespace ContentReading {

// An object entry of a scene or template file, its children and components included.
ContentObject ParseObject(const Json& j, const std::string& parentPath, const std::string& defaultName,
                          const ValueParser& values, const Where& file);

}  // namespace ContentReading
