// Fuzz target: the content loader, fed a scene file and then the same bytes as a template file,
// with the game's component registry and the built-in templates, sprites and materials beside it
// (so references resolve). Whatever the bytes, the load either succeeds or is refused with a
// message naming the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/content/ContentCatalogue.h"
#include "engine/content/ContentLoader.h"
#include "game/GameComponents.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzFolder.h"

namespace fs = std::filesystem;

namespace {

FuzzFolder& Root() {
    static FuzzFolder root("content");
    static const bool ready = [] {
        const fs::path builtIn = ContentCatalogue::BuiltInFolder();
        fs::copy(builtIn / "templates", root.path() / "templates", fs::copy_options::recursive);
        for (const char* file : {"sprites.json", "materials.json", "sounds.json"})
            fs::copy(builtIn / file, root.path() / file);
        RegisterGameComponents();
        return true;
    }();
    (void)ready;
    return root;
}

void LoadAs(const fs::path& file, std::string_view bytes) {
    FuzzFolder::Write(file, bytes);
    auto content = ContentLoader::Load({Root().path()});
    if (!content) CheckRefusal(content.ErrorMessage(), file.generic_string());
    fs::remove(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LoadAs(Root().path() / "scenes" / "Fuzzed.json", bytes);
    LoadAs(Root().path() / "templates" / "Fuzzed.json", bytes);
    return 0;
}
