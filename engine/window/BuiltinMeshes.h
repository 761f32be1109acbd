#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/window/MeshData.h"

// The meshes content names in its renderers, generated on demand; the view builds each once.
// All but the character fit the unit box round the origin:
//   "Cube"      1 × 1 × 1
//   "Sphere"    1 across
//   "Capsule"   1 tall along y, 0.5 across
//   "Cylinder"  1 tall along y, 1 across
//   "Plane"     1 × 1 in the xz plane, facing +y
//   "HexPrism"  1 tall along y, corners 0.5 from the axis
//   "Ramp"      a wedge on the unit box's floor rising from 0 at +z to 1 at -z (the way courses run)
// "Character" is drawn from the skin's body parts (CharacterFigure), not from one mesh.
namespace BuiltinMeshes {

const std::vector<std::string_view>& Names();
// nullopt for a name that is not built in.
std::optional<MeshData> Generate(std::string_view name);

}  // namespace BuiltinMeshes
