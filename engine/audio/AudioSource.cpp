/*
 * Plays a component's clip through the running host's AudioSystem and remembers the voice id it
 * gets back. Play, Stop and SetVolume act on that one voice; one-shots drop their ids, so Stop
 * leaves them sounding. Enabling can start the clip and disabling stops it.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Host.h"
#include "engine/core/Mathf.h"

namespace {

// The running host's sound; none outside a host's frame or call (a test setting fields up).
AudioSystem* Audio() {
    Host* host = Host::CurrentOrNull();
    return host ? &host->System<AudioSystem>() : nullptr;
}

}  // namespace

void AudioSource::SetVolume(float volume) {
    _volume = Mathf::Clamp01(volume);
    if (AudioSystem* audio = Audio(); audio && _voice) audio->SetVoiceVolume(_voice, mute ? 0 : _volume);
}

AudioSystem::Play AudioSource::Settings(float volumeScale) {
    AudioSystem::Play play;
    play.volume = mute ? 0 : _volume * volumeScale;
    play.spatialBlend = spatialBlend;
    play.position = transform().position();
    play.follow = Ref<Component>(this);
    return play;
}

void AudioSource::Play() {
    if (clip.empty()) return;
    // Set before the host is looked up, so a source without a host or device still counts as
    // playing.
    _playing = true;
    AudioSystem* audio = Audio();
    if (!audio) return;
    if (_voice) audio->Stop(_voice);
    AudioSystem::Play play = Settings(1);
    play.loop = loop;
    _voice = audio->Start(clip, play);
}

void AudioSource::PlayOneShot(const std::string& oneShotClip, float volumeScale) {
    if (AudioSystem* audio = Audio()) audio->Start(oneShotClip, Settings(volumeScale));
}

void AudioSource::Stop() {
    if (AudioSystem* audio = Audio(); audio && _voice) audio->Stop(_voice);
    _voice = 0;
    _playing = false;
}

bool AudioSource::isPlaying() const {
    if (!_playing) return false;
    const AudioSystem* audio = Audio();
    // With a device open the voice decides: an ended clip's id is gone, and 0 from a failed start
    // matches no voice.
    return !audio || !audio->active() || audio->IsPlaying(_voice);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }
