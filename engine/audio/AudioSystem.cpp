/*
 * Turns requests to play a clip into OpenAL voices and keeps them in step with the game. Start
 * looks the clip up, then either takes an effect source from a limited pool or opens a music
 * stream that brings its own. The voice stays in _voices until it is stopped, gives way to a
 * louder one or is reaped at its end. EndOfFrame moves the listener and voices, reaps and mixes;
 * PausedFrame pauses the voices and goes on mixing. OpenAL calls need the device's context, so
 * methods make it current first.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include <AL/al.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/MusicStream.h"
#include "engine/camerarig/Camera.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/RigCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Host.h"

namespace {

// The host is left-handed (+z forward); OpenAL is right-handed.
void ToAl(Vec3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Flipping z turns the host's forward (0, 0, 1) into (0, 0, -1), the way an OpenAL listener
    // faces by default.
    out[2] = -v.z;
}

}  // namespace

// One playing clip. An effect borrows its source from the pool, so the source must be handed on
// before the voice is erased; a music voice's source belongs to its stream and is deleted with it.
// `play` is a live copy: its position and volume change while the voice plays.
struct AudioSystem::Voice {
    VoiceId id = 0;
    AudioClip clip;
    Play play;
    unsigned source = 0;
    std::unique_ptr<MusicStream> stream;  // music only
    bool spatial() const { return play.spatialBlend > 0; }
};

AudioSystem::AudioSystem(Host& host) : _host(host), _pitchRandom(0x50554e44ull) {}

AudioSystem::~AudioSystem() {
    FinishRecording();
    if (!_device) return;
    // The streams, free sources and bank delete OpenAL objects as they go, which needs a current
    // context, so the device is released last.
    _device->MakeCurrent();
    _voices.clear();
    for (unsigned source : _freeSources) alDeleteSources(1, &source);
    _bank.Clear();
    _device.reset();
}

AudioSystem& AudioSystem::Current() { return Host::Current().System<AudioSystem>(); }

void AudioSystem::SetCatalogue(SoundCatalogue catalogue,
                               std::function<std::optional<std::filesystem::path>(const std::string&)> files) {
    _catalogue = std::move(catalogue);
    _files = std::move(files);
}

int AudioSystem::rate() const { return _device ? _device->rate() : 0; }

void AudioSystem::OpenOutput(const std::string& settings) {
    if (_device) return;
    std::string why;
    _device = AudioDevice::OpenOutput(why, settings);
    if (!_device && !_warnedNoDevice) {
        _warnedNoDevice = true;
        _host.log().Write(LogLevel::Warning, "No sound device (" + why + "): the game plays silently",
                          _host.clock().realtimeSinceStartup);
    }
}

Result<void> AudioSystem::OpenRecorder(int rate) {
    if (_device) return Error{"the sound system already has a device"};
    std::string why;
    _device = AudioDevice::OpenRecorder(rate, why);
    if (!_device) return Error{"can't record the sound: " + why};
    // Time before the recorder opened counts as already mixed; otherwise the first MixDue would
    // render all of it. Opened at 2.5 s with a rate of 48000, it starts from frame 120000.
    _framesMixed = static_cast<uint64_t>(std::llround(_host.clock().realtimeSinceStartup * rate));
    return {};
}

Result<void> AudioSystem::RecordTo(const std::filesystem::path& wav) {
    if (!_device || !_device->records()) return Error{"the sound system has no recording device"};
    std::string why;
    if (!_wav.Open(wav, _device->rate(), why)) return Error{why};
    return {};
}

bool AudioSystem::FinishRecording() { return _wav.Close(); }

Result<void> AudioSystem::LoadAll() {
    if (!_device) return {};
    _device->MakeCurrent();
    for (const std::string& name : _catalogue.Names()) {
        const AudioClip& clip = *_catalogue.Find(name);
        auto file = _files ? _files(clip.file) : std::nullopt;
        if (!file) return Error{"sounds.json: sound \"" + name + "\": no file sounds/" + clip.file};
        if (clip.music) {
            // Music is opened just to prove that it can be, and the stream is dropped at once;
            // effects stay decoded in the bank, so their first Start has no decoding to do.
            if (auto stream = MusicStream::Open(*file, false); !stream) return Error{stream.ErrorMessage()};
        } else if (auto buffer = _bank.Buffer(clip, *file); !buffer) {
            return Error{buffer.ErrorMessage()};
        }
    }
    return {};
}

// --- volumes

void AudioSystem::SetMusicVolume(float volume) {
    _musicVolume = std::clamp(volume, 0.0f, 1.0f);
    // ApplyGain picks the volume by the kind of clip, so going over the voices of both kinds
    // leaves the effects' gain as it was.
    for (auto& v : _voices) ApplyGain(*v);
}

void AudioSystem::SetEffectsVolume(float volume) {
    _effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    for (auto& v : _voices) ApplyGain(*v);
}

void AudioSystem::SetMuted(bool muted) {
    _muted = muted;
    // Muting acts on the listener's gain, not on the voices', so they play on unheard and unmuting
    // needs no volumes restored.
    PlaceListener();
}

void AudioSystem::SetFocused(bool focused) {
    _focused = focused;
    PlaceListener();
}

void AudioSystem::ApplyGain(const Voice& voice) const {
    if (!_device || !voice.source) return;
    _device->MakeCurrent();
    const float bus = voice.clip.music ? _musicVolume : _effectsVolume;
    // The three volumes multiply: a clip at 0.8, played at 0.5 with its bus at 0.5, gets a gain of
    // 0.2.
    alSourcef(voice.source, AL_GAIN, voice.clip.volume * std::clamp(voice.play.volume, 0.0f, 1.0f) * bus);
}

// --- voices

AudioSystem::Voice* AudioSystem::Find(VoiceId id) {
    for (auto& v : _voices)
        if (v->id == id) return v.get();
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::Find(VoiceId id) const {
    for (const auto& v : _voices)
        if (v->id == id) return v.get();
    return nullptr;
}

AudioSystem::VoiceId AudioSystem::Start(std::string_view name, const Play& play) {
    const AudioClip* clip = _catalogue.Find(name);
    if (!clip) {
        _host.log().Write(LogLevel::Warning, "No sound named \"" + std::string(name) + "\" in sounds.json",
                          _host.clock().realtimeSinceStartup);
        return 0;
    }
    return Start(*clip, play);
}

AudioSystem::VoiceId AudioSystem::Start(const AudioClip& clip, const Play& play) {
    if (!_device) return 0;
    _device->MakeCurrent();
    if (clip.music) return StartMusic(clip, play);
    auto file = _files ? _files(clip.file) : std::nullopt;
    if (!file) return 0;
    // Decoded before a source is taken, so a file that fails to decode costs no playing effect its
    // source.
    auto buffer = _bank.Buffer(clip, *file);
    if (!buffer) {
        _host.log().Write(LogLevel::Error, buffer.ErrorMessage(), _host.clock().realtimeSinceStartup);
        return 0;
    }
    auto voice = std::make_unique<Voice>();
    voice->clip = clip;
    voice->play = play;
    // The place must be known before TakeSource, which weighs a 3D voice by its distance from the
    // listener.
    if (voice->play.follow) voice->play.position = voice->play.follow->transform().position();
    voice->source = TakeSource(Priority(*voice), voice->play.position, voice->spatial());
    if (!voice->source) return 0;
    const unsigned s = voice->source;
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer.Value()));
    alSourcei(s, AL_LOOPING, clip.loop || play.loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_PITCH,
              clip.pitchMin == clip.pitchMax ? clip.pitchMin : _pitchRandom.Range(clip.pitchMin, clip.pitchMax));
    // A 2D voice is placed relative to the listener at (0, 0, 0), so it stays in the ears wherever
    // the camera goes.
    alSourcei(s, AL_SOURCE_RELATIVE, voice->spatial() ? AL_FALSE : AL_TRUE);
    // The blend sets how strongly distance counts. In OpenAL's default distance model, with a
    // reference of 2, a voice 6 away has a gain of 2 / (2 + 4) = 1/3 at blend 1, and 2 / (2 + 0.5
    // * 4) = 1/2 at blend 0.5.
    alSourcef(s, AL_ROLLOFF_FACTOR, std::clamp(play.spatialBlend, 0.0f, 1.0f));
    alSourcef(s, AL_REFERENCE_DISTANCE, referenceDistance);
    alSourcef(s, AL_MAX_DISTANCE, maxDistance);
    float at[3] = {0, 0, 0};
    if (voice->spatial()) ToAl(voice->play.position, at);
    alSourcefv(s, AL_POSITION, at);
    ApplyGain(*voice);
    // A voice started during a pause stays silent until PauseAll(false) plays it with the rest.
    if (_pausedByHost) alSourcePause(s);
    else alSourcePlay(s);
    // Ids count up from 1 and are not handed out again, so an id kept after its voice has gone
    // finds nothing instead of another sound.
    voice->id = _nextId++;
    _voices.push_back(std::move(voice));
    return _voices.back()->id;
}

AudioSystem::VoiceId AudioSystem::StartMusic(const AudioClip& clip, const Play& play) {
    auto file = _files ? _files(clip.file) : std::nullopt;
    if (!file) return 0;
    auto stream = MusicStream::Open(*file, clip.loop || play.loop);
    if (!stream) {
        _host.log().Write(LogLevel::Error, stream.ErrorMessage(), _host.clock().realtimeSinceStartup);
        return 0;
    }
    auto voice = std::make_unique<Voice>();
    voice->clip = clip;
    voice->play = play;
    // Music stays 2D whatever the caller asked, so PlaceVoices passes it by.
    voice->play.spatialBlend = 0;
    voice->stream = std::move(stream).Value();
    // The stream's own source is outside the pool: music does not count towards maxVoices and
    // TakeSource can't take it.
    voice->source = voice->stream->source();
    ApplyGain(*voice);
    if (!_pausedByHost) alSourcePlay(voice->source);
    voice->id = _nextId++;
    _voices.push_back(std::move(voice));
    return _voices.back()->id;
}

// The gain of a fully 3D voice at a place, with the distance held between the two limits. With the
// defaults, 1 or 2 metres gives 1, 6 metres gives 1/3, and 60 or more gives 1/30.
float AudioSystem::Attenuation(Vec3 at) const {
    const float d = std::clamp((at - _listener).Magnitude(), referenceDistance, maxDistance);
    return referenceDistance / (referenceDistance + (d - referenceDistance));
}

float AudioSystem::Priority(const Voice& voice) const {
    float gain = voice.clip.volume * voice.play.volume;
    if (voice.spatial())
        gain *= 1 - voice.play.spatialBlend + voice.play.spatialBlend * Attenuation(voice.play.position);
    return gain;
}

// A source for a new effect: a free one, or the one of the quietest (then farthest) effect
// playing if the new one would be louder; 0 when the new one is the one to drop.
unsigned AudioSystem::TakeSource(float priority, Vec3 at, bool spatial) {
    if (!_freeSources.empty()) {
        const unsigned s = _freeSources.back();
        _freeSources.pop_back();
        return s;
    }
    // Sources are made as they are needed. If OpenAL refuses one before maxVoices is reached, the
    // search for a weaker effect below takes over.
    if (_sourcesMade < maxVoices) {
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() == AL_NO_ERROR) {
            ++_sourcesMade;
            return s;
        }
    }
    auto weaker = [&](const Voice* a, const Voice* b) {
        const float pa = Priority(*a), pb = Priority(*b);
        if (pa != pb) return pa < pb;
        return (a->play.position - _listener).Magnitude() > (b->play.position - _listener).Magnitude();
    };
    Voice* weakest = nullptr;
    for (auto& v : _voices)
        if (!v->stream && (!weakest || weaker(v.get(), weakest))) weakest = v.get();
    if (!weakest) return 0;
    const float distance = spatial ? (at - _listener).Magnitude() : 0;
    const float weakestDistance = weakest->spatial() ? (weakest->play.position - _listener).Magnitude() : 0;
    const float weakestPriority = Priority(*weakest);
    // On equal priority the nearer sound wins, and a full tie keeps the one already playing. At
    // 0.5 each, a new sound 10 metres away replaces one at 15 but not one at 10. A 2D sound counts
    // as distance 0.
    if (priority < weakestPriority || (priority == weakestPriority && distance >= weakestDistance)) return 0;
    const unsigned s = weakest->source;
    // OpenAL refuses a new buffer on a source that is playing or paused, so it is stopped and
    // emptied before reuse.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    weakest->source = 0;
    // The source goes straight to the caller, not through _freeSources, or two voices could end up
    // sharing it.
    std::erase_if(_voices, [&](const auto& v) { return v.get() == weakest; });
    return s;
}

void AudioSystem::Stop(VoiceId id) {
    Voice* voice = Find(id);
    if (!voice) return;
    // A voice that was found proves there is a device, since Start makes none without one.
    _device->MakeCurrent();
    // A music source is not pooled; erasing the voice below destroys the stream, which stops and
    // deletes it.
    if (!voice->stream) {
        alSourceStop(voice->source);
        alSourcei(voice->source, AL_BUFFER, 0);
        _freeSources.push_back(voice->source);
    }
    std::erase_if(_voices, [&](const auto& v) { return v->id == id; });
}

void AudioSystem::SetVoiceVolume(VoiceId id, float volume) {
    if (Voice* voice = Find(id)) {
        voice->play.volume = volume;
        ApplyGain(*voice);
    }
}

// A voice counts until Reap removes it, so an effect that has just ended still reads as playing up
// to the end of the frame.
bool AudioSystem::IsPlaying(VoiceId id) const { return Find(id) != nullptr; }

int AudioSystem::voicesPlaying() const {
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(), [](const auto& v) { return !v->stream; }));
}

// --- each frame

void AudioSystem::PlaceListener() {
    if (!_device) return;
    _device->MakeCurrent();
    // Set before the camera is looked for, so mute and focus work in a scene without one; the
    // listener then keeps its last place.
    alListenerf(AL_GAIN, _muted || !_focused ? 0.0f : 1.0f);
    const Camera* camera = _host.System<CameraBrain>().activeCamera();
    if (!camera) return;
    const Transform& t = camera->transform();
    _listener = t.position();
    float position[3], orientation[6];
    ToAl(_listener, position);
    ToAl(t.forward(), orientation);
    // OpenAL takes six numbers here: the forward direction, then up.
    ToAl(t.up(), orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioSystem::PlaceVoices() {
    for (auto& v : _voices) {
        // A 3D voice whose followed component is gone stays where it last was.
        if (!v->spatial() || !v->play.follow) continue;
        v->play.position = v->play.follow->transform().position();
        float at[3];
        ToAl(v->play.position, at);
        alSourcefv(v->source, AL_POSITION, at);
    }
}

// Effects that played to their end give their sources back; music that ended goes.
void AudioSystem::Reap() {
    std::erase_if(_voices, [&](const std::unique_ptr<Voice>& v) {
        if (v->stream) return !v->stream->Update();
        ALint state = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // Paused voices and those not yet played are not AL_STOPPED, so they are kept.
        if (state != AL_STOPPED) return false;
        alSourcei(v->source, AL_BUFFER, 0);
        _freeSources.push_back(v->source);
        return true;
    });
}

void AudioSystem::PauseAll(bool paused) {
    // Acts on a change alone: alSourcePlay on a source already playing starts it over, so resuming
    // every frame would keep restarting every sound.
    if (paused == _pausedByHost) return;
    _pausedByHost = paused;
    for (auto& v : _voices) {
        if (paused) alSourcePause(v->source);
        else alSourcePlay(v->source);
    }
}

// A recorder mixes exactly the frames of real time that passed, in slices no longer than a
// stream's buffer so that music never runs dry inside one.
void AudioSystem::MixDue() {
    if (!_device->records()) return;
    // Taken from the total time, not added up frame by frame, so rounding errors don't build up.
    const auto due = static_cast<uint64_t>(std::llround(_host.clock().realtimeSinceStartup * _device->rate()));
    while (_framesMixed < due) {
        // With 5000 frames due, the slices are 2048, 2048 and 904.
        const int frames = static_cast<int>(std::min<uint64_t>(due - _framesMixed, 2048));
        _mix.resize(static_cast<size_t>(frames) * 2);
        _device->Render(_mix.data(), frames);
        _wav.Append(_mix.data(), static_cast<size_t>(frames));
        if (_keepCapture) _capture.insert(_capture.end(), _mix.begin(), _mix.end());
        _framesMixed += static_cast<uint64_t>(frames);
        // Music is refilled after each slice, because one long frame can use up more than a stream
        // has queued.
        for (auto& v : _voices)
            if (v->stream) v->stream->Update();
    }
}

void AudioSystem::EndOfFrame() {
    if (!_device) return;
    _device->MakeCurrent();
    PauseAll(false);
    // The order matters: the listener and voices take this frame's places and music is refilled
    // before MixDue renders, so the recording hears the frame as it ended.
    PlaceListener();
    PlaceVoices();
    Reap();
    MixDue();
}

void AudioSystem::PausedFrame() {
    if (!_device) return;
    _device->MakeCurrent();
    PauseAll(true);
    // Real time runs on during a pause, so the recorder still mixes its share, with the voices
    // silent.
    MixDue();
}
