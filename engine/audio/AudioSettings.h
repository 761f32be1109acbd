#pragma once

class AudioSystem;

// The player's sound settings, kept in the key-value store across runs: the music and effects
// volumes (0..1) and the mute switch. A saved value out of range is read as its nearest.
class AudioSettings {
public:
    static constexpr const char* MusicVolumeKey = "musicVolume";
    static constexpr const char* EffectsVolumeKey = "effectsVolume";
    static constexpr const char* MutedKey = "soundMuted";

    // Gives the saved settings to the sound system (the defaults where nothing is saved).
    static void Load(AudioSystem& audio);
    static void SetMusicVolume(AudioSystem& audio, float volume);
    static void SetEffectsVolume(AudioSystem& audio, float volume);
    static void SetMuted(AudioSystem& audio, bool muted);
};
