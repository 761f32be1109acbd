/*
 * Forwards folder lookups to the template registry of the current host.
 */
#include "engine/core/Resources.h"

#include "engine/core/Host.h"

std::vector<Template> Resources::LoadAll(std::string_view folder) {
    return Host::Current().templates().LoadAll(folder);
}
