#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/data/FieldSet.h"

// A sound player on an object: which clip, how loud, and whether it is playing. The host has no
// sound device, so a clip's length is unknown: a source plays until stopped or disabled.
class AudioSource : public Component {
public:
    std::string clip;  // a name in the content's sound catalogue
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;

    // 0..1.
    float volume() const { return _volume; }
    void SetVolume(float volume);

    // Nothing without a clip.
    void Play();
    void Stop();
    bool isPlaying() const { return _playing; }

    static void Fields(FieldSet<AudioSource>& f) {
        f.Field("clip", &AudioSource::clip);
        f.Field("mute", &AudioSource::mute);
        f.Field("loop", &AudioSource::loop);
        f.Field("playOnAwake", &AudioSource::playOnAwake);
        f.Field("volume", &AudioSource::_volume, {0, 1});
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    float _volume = 1;
    bool _playing = false;
};
