#pragma once

#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Vec3.h"

class Component;

// What game code plays when something happens: a clip of the catalogue by name, in the player's
// ears, or at a place (or on an object) when the catalogue says the clip is 3D. Nothing happens
// outside a host's frame or without a sound device.
class Sound {
public:
    // In the player's ears, whatever the catalogue says.
    static AudioSystem::VoiceId Play(std::string_view clip);
    static AudioSystem::VoiceId PlayAt(std::string_view clip, Vec3 position);
    // Follows the component's object while it lives (a loop on a moving character).
    static AudioSystem::VoiceId PlayOn(std::string_view clip, Component& on, bool loop = false);
    static void Stop(AudioSystem::VoiceId voice);
};
