#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Result.h"

// The content's sounds.json: clip name → AudioClip. Every clip a scene, a template or the game
// names must be here; the files are looked up when the sound system loads them.
//   {"sounds": {"jump": {"file": "jump.ogg", "volume": 0.8, "pitch": [0.95, 1.05], "space": "3D"}}}
class SoundCatalogue {
public:
    // `where` names the file in errors.
    static Result<SoundCatalogue> Parse(std::string_view text, const std::string& where);

    const AudioClip* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    bool empty() const { return _clips.empty(); }

private:
    std::map<std::string, AudioClip, std::less<>> _clips;
};
