#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the sound system plays into: an OpenAL device with its context. The rest of the sound
// system speaks plain OpenAL and runs the same on the desktop and in the browser (whose OpenAL
// plays through Web Audio); what only the desktop has (rendering the mix into our own buffer,
// choosing a device) stays here.
class AudioDevice {
public:
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The system's default output device; null (with the reason) when there is none. `settings`
    // is an OpenAL Soft configuration file used when the player has set none (ALSOFT_CONF); it
    // only counts before the process's first OpenAL call.
    static std::unique_ptr<AudioDevice> OpenOutput(std::string& why, const std::string& settings = {});
    // A device that plays nothing by itself: Render mixes the next frames on the caller's thread,
    // so a recording follows game time exactly. Desktop only; null (with the reason) elsewhere.
    static std::unique_ptr<AudioDevice> OpenRecorder(int rate, std::string& why);

    int rate() const { return _rate; }
    bool records() const { return _render != nullptr; }
    // Makes this device's context the one OpenAL calls go to (several hosts may share a process).
    void MakeCurrent() const;
    // How long a sample mixed now takes to reach the speaker (0 when the device can't say).
    double OutputLatencySeconds() const;
    // The next `frames` frames of the mix, 16-bit stereo interleaved (recorders only).
    void Render(int16_t* stereo, int frames);

private:
    AudioDevice() = default;
    bool CreateContext(const int* attributes, std::string& why);

    void* _device = nullptr;   // ALCdevice
    void* _context = nullptr;  // ALCcontext
    int _rate = 48000;
    void (*_render)() = nullptr;
    std::vector<float> _floats;  // alcRenderSamplesSOFT, cast back before the call
};
