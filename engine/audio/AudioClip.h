#pragma once

#include <string>

// A sound as the content's catalogue (sounds.json) describes it: its file under sounds/, how
// loud, a random pitch range for each play, whether it sits in the world (3D) or in the player's
// ears (2D), whether it loops, and whether it is music (streamed, on the music volume).
struct AudioClip {
    std::string name;
    std::string file;
    float volume = 1;
    float pitchMin = 1;
    float pitchMax = 1;
    bool spatial = false;
    bool loop = false;
    bool music = false;
};
