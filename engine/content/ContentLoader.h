#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Result.h"
#include "engine/data/ComponentTypes.h"

class Content;

// Reads the content folders: scenes/NAME.json, templates/NAME.json, resources/FOLDER/index.json,
// sprites.json and materials.json. Later roots are laid over earlier ones file by file (a file in
// a later root replaces the one at the same path). Every file is checked here, references
// included, so bad content is refused before any scene runs; the error names the file, the
// object path and the field.
class ContentLoader {
public:
    static Result<std::shared_ptr<const Content>> Load(std::vector<std::filesystem::path> roots,
                                                       const ComponentTypes& types = ComponentTypes::Shared());
};
