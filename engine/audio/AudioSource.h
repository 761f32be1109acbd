#pragma once

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/data/FieldSet.h"

// A sound player on an object: a clip of the content's sound catalogue, how loud, whether it
// loops, and how far it sits in the world (spatialBlend 0: in the player's ears; 1: at the
// object, quieter with distance from the camera). Without a sound device (headless) nothing is
// heard and a clip's length is unknown: a source then plays until stopped or disabled.
class AudioSource : public Component {
public:
    std::string clip;  // a name in sounds.json
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;
    float spatialBlend = 0;

    // 0..1.
    float volume() const { return _volume; }
    void SetVolume(float volume);

    // Nothing without a clip; from the start again when playing.
    void Play();
    // Another clip over whatever this source plays, once, at volumeScale of this source's volume.
    void PlayOneShot(const std::string& oneShotClip, float volumeScale = 1);
    void Stop();
    bool isPlaying() const;

    static void Fields(FieldSet<AudioSource>& f) {
        f.Field("clip", &AudioSource::clip);
        f.Field("mute", &AudioSource::mute);
        f.Field("loop", &AudioSource::loop);
        f.Field("playOnAwake", &AudioSource::playOnAwake);
        f.Field("volume", &AudioSource::_volume, {0, 1});
        f.Field("spatialBlend", &AudioSource::spatialBlend, {0, 1});
        f.Method("Play", &AudioSource::Play);
        f.Method("Stop", &AudioSource::Stop);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem::Play Settings(float volumeScale);

    float _volume = 1;
    bool _playing = false;
    AudioSystem::VoiceId _voice = 0;
};
