/*
 * Stores scene builders by name; registering a name again replaces its builder.
 */
#include "engine/core/Scenes.h"

void Scenes::Register(std::string name, Builder builder) { _builders[std::move(name)] = std::move(builder); }

bool Scenes::Has(std::string_view name) const { return _builders.find(name) != _builders.end(); }
