/*
 * Carries the volumes and the mute flag between PlayerPrefs and the sound system: Load applies the
 * saved values, and the setters apply a change and then save it.
 */
#include "engine/audio/AudioSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/storage/PlayerPrefs.h"

namespace {

float Volume(const char* key) {
    const float saved = PlayerPrefs::GetFloat(key, 1);
    // NaN would pass through clamp, so non-finite values become full volume, like a missing key.
    return std::isfinite(saved) ? std::clamp(saved, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

void AudioSettings::Load(AudioSystem& audio) {
    audio.SetMusicVolume(Volume(MusicVolumeKey));
    audio.SetEffectsVolume(Volume(EffectsVolumeKey));
    audio.SetMuted(PlayerPrefs::GetInt(MutedKey, 0) != 0);
}

void AudioSettings::SetMusicVolume(AudioSystem& audio, float volume) {
    audio.SetMusicVolume(volume);
    // Saves what the system reports back, not the argument.
    PlayerPrefs::SetFloat(MusicVolumeKey, audio.musicVolume());
}

void AudioSettings::SetEffectsVolume(AudioSystem& audio, float volume) {
    audio.SetEffectsVolume(volume);
    PlayerPrefs::SetFloat(EffectsVolumeKey, audio.effectsVolume());
}

void AudioSettings::SetMuted(AudioSystem& audio, bool muted) {
    audio.SetMuted(muted);
    PlayerPrefs::SetInt(MutedKey, muted ? 1 : 0);
}
