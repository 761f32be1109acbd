/*
 * Tracks playing as a plain flag; Play with an empty clip clears it, even on a playing source.
 */
#include "engine/render/AudioSource.h"

#include "engine/core/Mathf.h"

void AudioSource::SetVolume(float volume) { _volume = Mathf::Clamp01(volume); }

void AudioSource::Play() { _playing = !clip.empty(); }

void AudioSource::Stop() { _playing = false; }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }
