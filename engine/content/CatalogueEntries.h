#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "engine/content/ContentJson.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/ProceduralTexture.h"

namespace ContentReading {

// The entries of the catalogue files (sprites.json, materials.json, a folder's index.json).
const Json& TopList(const Json& j, const char* key, const Where& where);
std::string EntryName(const Json& entry, std::set<std::string>& seen, const Where& where, size_t index);
Color EntryColor(const Json& entry, const Where& where, const std::string& name);
// A picture's pattern: "texture" (a pattern's name) and "textureScale", both optional.
ProceduralTexture EntryTexture(const Json& entry, const Where& where, const std::string& name);
Material EntryMaterial(const Json& entry, const Where& where, const std::string& name);

}  // namespace ContentReading
