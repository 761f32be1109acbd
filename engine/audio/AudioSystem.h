#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipBank.h"
#include "engine/audio/SoundCatalogue.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/HostSystem.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "engine/core/Vec3.h"

class AudioDevice;
class Component;
class Host;
class MusicStream;

// The host's sound: clips from the content's catalogue played on OpenAL voices, 2D in the
// player's ears or 3D at a place heard from the active camera, music streamed on its own volume.
// Until a device is opened nothing plays and nothing costs: headless runs open none unless they
// record, and a window without a sound device plays silently after one log line.
//
// At the end of every frame the listener follows the camera, 3D voices follow their objects and
// a recorder mixes the frame's share of real time, so a recording follows the game exactly.
// While the host is paused (an advert, the app in the background) every voice is paused too;
// without the window's focus the game is silent.
class AudioSystem : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Audio;
    using VoiceId = uint64_t;  // 0: none
    struct Play {
        float volume = 1;        // times the clip's own
        bool loop = false;       // or the clip's
        float spatialBlend = 0;  // 0: 2D; 1: 3D at `position` (or the follower's)
        Vec3 position;
        Ref<Component> follow;  // a 3D voice stays at this component's object while it lives
    };

    int maxVoices = 32;           // effects at once; the quietest and farthest give way
    float referenceDistance = 2;  // metres at which a 3D voice plays at its full volume
    float maxDistance = 60;       // beyond it a 3D voice gets no quieter

    explicit AudioSystem(Host& host);
    ~AudioSystem() override;
    static AudioSystem& Current();

    // --- set-up: the content's catalogue, and where its files are
    void SetCatalogue(SoundCatalogue catalogue,
                      std::function<std::optional<std::filesystem::path>(const std::string&)> files);
    const SoundCatalogue& catalogue() const { return _catalogue; }
    // A window's device. Without one, logs once and plays silently. `settings`: see AudioDevice.
    void OpenOutput(const std::string& settings = {});
    // A device that plays into our own buffer, mixed frame by frame in real time.
    Result<void> OpenRecorder(int rate = 48000);
    Result<void> RecordTo(const std::filesystem::path& wav);
    bool active() const { return _device != nullptr; }
    int rate() const;
    // Decodes every effect of the catalogue and opens every piece of music once: an error names
    // the clip and its file. Does nothing without a device.
    Result<void> LoadAll();
    // Keeps every frame mixed, 16-bit stereo interleaved, for tests to read.
    void KeepCapture(bool keep) { _keepCapture = keep; }
    const std::vector<int16_t>& capture() const { return _capture; }
    // Finishes the recording file; false when one of its writes failed.
    bool FinishRecording();

    // --- volumes (0..1) and mute, as the settings set them
    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);
    void SetMuted(bool muted);
    float musicVolume() const { return _musicVolume; }
    float effectsVolume() const { return _effectsVolume; }
    bool muted() const { return _muted; }
    void SetFocused(bool focused);

    // --- playing
    VoiceId Start(const AudioClip& clip, const Play& play);
    // By catalogue name; 0 (and a warning in the log) for a name it lacks.
    VoiceId Start(std::string_view clip, const Play& play);
    void Stop(VoiceId voice);
    void SetVoiceVolume(VoiceId voice, float volume);
    bool IsPlaying(VoiceId voice) const;
    int voicesPlaying() const;

    void EndOfFrame() override;
    void PausedFrame() override;

private:
    struct Voice;
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    VoiceId StartMusic(const AudioClip& clip, const Play& play);
    unsigned TakeSource(float priority, Vec3 at, bool spatial);
    float Priority(const Voice& voice) const;
    float Attenuation(Vec3 at) const;
    void ApplyGain(const Voice& voice) const;
    void PlaceListener();
    void PlaceVoices();
    void Reap();
    void PauseAll(bool paused);
    void MixDue();

    Host& _host;
    SoundCatalogue _catalogue;
    std::function<std::optional<std::filesystem::path>(const std::string&)> _files;
    std::unique_ptr<AudioDevice> _device;
    ClipBank _bank;
    std::vector<std::unique_ptr<Voice>> _voices;
    std::vector<unsigned> _freeSources;
    int _sourcesMade = 0;
    VoiceId _nextId = 1;
    RandomGenerator _pitchRandom;  // its own sequence: sound never changes the game's
    Vec3 _listener;
    float _musicVolume = 1, _effectsVolume = 1;
    bool _muted = false, _focused = true, _pausedByHost = false, _warnedNoDevice = false;

    WavWriter _wav;
    bool _keepCapture = false;
    std::vector<int16_t> _capture;
    std::vector<int16_t> _mix;
    uint64_t _framesMixed = 0;
};
