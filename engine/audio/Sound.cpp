/*
 * Gives game code one-line calls for playing a clip by name. Each play call goes through the local
 * Start, which finds the current host, looks the clip up and builds the settings for
 * AudioSystem::Start. It returns 0 when nothing started, and Stop ignores that id.
 */
#include "engine/audio/Sound.h"

#include "engine/core/Component.h"
#include "engine/core/Host.h"
#include "engine/core/Transform.h"

namespace {

AudioSystem::VoiceId Start(std::string_view clip, const Vec3* position, Component* on, bool loop) {
    Host* host = Host::CurrentOrNull();
    if (!host) return 0;
    AudioSystem& audio = host->System<AudioSystem>();
    if (!audio.active()) return 0;
    const AudioClip* found = audio.catalogue().Find(clip);
    if (!found) return audio.Start(clip, AudioSystem::Play{});  // logs the missing name
    AudioSystem::Play play;
    play.loop = loop;
    // Both are needed for 3D: a spatial clip given no place plays in the ears, and so does a 2D
    // clip given one.
    play.spatialBlend = found->spatial && (position || on) ? 1.0f : 0.0f;
    if (position) play.position = *position;
    // The component's place is set as well as followed, so the voice has a position from the
    // start.
    if (on) play.position = on->transform().position();
    if (on) play.follow = Ref<Component>(on);
    return audio.Start(*found, play);
}

}  // namespace

AudioSystem::VoiceId Sound::Play(std::string_view clip) { return Start(clip, nullptr, nullptr, false); }

AudioSystem::VoiceId Sound::PlayAt(std::string_view clip, Vec3 position) {
    return Start(clip, &position, nullptr, false);
}

AudioSystem::VoiceId Sound::PlayOn(std::string_view clip, Component& on, bool loop) {
    return Start(clip, nullptr, &on, loop);
}

void Sound::Stop(AudioSystem::VoiceId voice) {
    if (Host* host = Host::CurrentOrNull(); host && voice) host->System<AudioSystem>().Stop(voice);
}
