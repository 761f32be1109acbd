#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/content/ContentCatalogue.h"
#include "engine/core/Result.h"
#include "engine/data/ComponentTypes.h"

class Content;

// Reads the content: scenes/NAME.json, templates/NAME.json, resources/FOLDER/index.json,
// controllers/NAME.json, sprites.json, materials.json and quality.json, each from the folder that
// wins it in the catalogue. Every file is checked here, references included, and held to
// ContentLimits, so bad content is refused before any scene runs; the error names the file and
// the place in it (line and column, or the object path and the field).
class ContentLoader {
public:
    // Later roots are laid over earlier ones file by file.
    static Result<std::shared_ptr<const Content>> Load(std::vector<std::filesystem::path> roots,
                                                       const ComponentTypes& types = ComponentTypes::Shared());
    static Result<std::shared_ptr<const Content>> Load(ContentCatalogue catalogue,
                                                       const ComponentTypes& types = ComponentTypes::Shared());

private:
    class Loading;
};
