// Fuzz target: the store's product catalogue (store.json). Whatever the bytes, it returns a
// catalogue that keeps its own promises (unique ids, an init time within bounds) or a refusal
// naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "engine/services/StoreCatalogue.h"
#include "tests/fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto parsed = StoreCatalogue::Parse(bytes, "store.json");
    if (!parsed) {
        CheckRefusal(parsed.ErrorMessage(), "store.json");
        return 0;
    }
    const StoreCatalogue& catalogue = parsed.Value();
    if (auto init = catalogue.initSeconds(); init && !(*init >= 0 && *init <= 3600)) std::abort();
    std::set<std::string> ids;
    for (const Product& p : catalogue.products()) {
        if (p.id.empty() || !ids.insert(p.id).second) std::abort();
        if (catalogue.Find(p.id) != &p) std::abort();
    }
    return 0;
}
