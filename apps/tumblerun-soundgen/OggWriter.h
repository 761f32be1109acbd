#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Encodes float samples (-1..1, one vector per channel, all of one length) as Ogg Vorbis.
// Returns an empty string, or what went wrong.
std::string WriteOgg(const std::filesystem::path& file, const std::vector<std::vector<float>>& channels, int rate,
                     float quality);
