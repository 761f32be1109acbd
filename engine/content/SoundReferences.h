#pragma once

#include <string>

class Content;

// Every AudioSource of the scenes and templates names a clip of sounds.json: what names one it
// lacks is bad content, refused at start like any other dangling reference.
class SoundReferences {
public:
    // The first such reference as an error message (file, object path, field), or empty.
    static std::string FirstUnknown(const Content& content);
};
