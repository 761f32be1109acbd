/*
 * Opens an OpenAL device with one context, either for the speakers or as a loopback recorder whose
 * mix the caller pulls block by block. Both ways of opening create the object first and fill it in
 * steps, so a failure midway returns null and the destructor releases what was opened so far.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

// The context goes before its device, and must not be current when it is destroyed. Another
// device's context may be the current one, and that is left alone. Either pointer can be null
// after a failed opening.
AudioDevice::~AudioDevice() {
    auto* context = static_cast<ALCcontext*>(_context);
    if (context) {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (_device) alcCloseDevice(static_cast<ALCdevice*>(_device));
}

bool AudioDevice::CreateContext(const int* attributes, std::string& why) {
    auto* device = static_cast<ALCdevice*>(_device);
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        why = "the sound device refused a context";
        return false;
    }
    // Stored at once, so that the destructor owns it from here on.
    _context = context;
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    // The device may run at another rate than the one asked for. If it reports none, the earlier
    // value stays.
    if (rate > 0) _rate = rate;
    // alDistanceModel acts on the current context, so this has to come first.
    MakeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenOutput(std::string& why, [[maybe_unused]] const std::string& settings) {
#ifndef __EMSCRIPTEN__
    // The final 0 keeps a value that is already in the environment.
    if (!settings.empty()) setenv("ALSOFT_CONF", settings.c_str(), 0);
    // The game says once itself when there is no device; OpenAL's own errors would say it again.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#endif
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    device->_device = alcOpenDevice(nullptr);
    if (!device->_device) {
        why = "OpenAL could open none";
        return nullptr;
    }
    if (!device->CreateContext(nullptr, why)) return nullptr;
    return device;
}

#ifdef __EMSCRIPTEN__
std::unique_ptr<AudioDevice> AudioDevice::OpenRecorder(int, std::string& why) {
    why = "the browser's sound can't be recorded";
    return nullptr;
}
#else
std::unique_ptr<AudioDevice> AudioDevice::OpenRecorder(int rate, std::string& why) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !render) {
        why = "this OpenAL's loopback device is incomplete";
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    device->_device = openLoopback(nullptr);
    if (!device->_device) {
        why = "OpenAL refused a loopback device";
        return nullptr;
    }
    device->_rate = rate;
    // Pairs of key and value, ended by a 0. Stereo floats are what Render's buffer is laid out
    // for, so the two must change together.
    const int attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_FLOAT_SOFT,
                              ALC_FREQUENCY,
                              rate,
                              ALC_HRTF_SOFT,
                              ALC_FALSE,
                              0};
    if (!device->CreateContext(attributes, why)) return nullptr;
    // Kept as a plain function pointer, so the header needs no OpenAL types. Setting it is what
    // makes this device a recorder.
    device->_render = reinterpret_cast<void (*)()>(render);
    return device;
}
#endif

double AudioDevice::OutputLatencySeconds() const {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    auto* device = static_cast<ALCdevice*>(_device);
    if (!alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return 0;
    auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    if (!get) return 0;
    ALCint64SOFT nanoseconds = 0;
    get(device, ALC_DEVICE_LATENCY_SOFT, 1, &nanoseconds);
    // Nanoseconds to seconds: 20000000 becomes 0.02.
    return static_cast<double>(nanoseconds) / 1e9;
#endif
}

void AudioDevice::MakeCurrent() const {
    auto* context = static_cast<ALCcontext*>(_context);
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
}

// Mixed as floats and rounded here: OpenAL's own 16-bit output adds dither, and silence must
// read as zeros.
void AudioDevice::Render([[maybe_unused]] int16_t* stereo, int frames) {
    // Without a recorder the caller's buffer is left untouched. Otherwise it must have room for
    // two samples per frame.
    if (!_render || frames <= 0) return;
#ifndef __EMSCRIPTEN__
    _floats.resize(static_cast<size_t>(frames) * 2);
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(_render)(static_cast<ALCdevice*>(_device), _floats.data(), frames);
    // Clamped first, so that loud mixes flatten at the limit and don't overflow 16 bits: 1.5 gives
    // 32767, -1 gives -32767 and 0.5 gives 16384.
    for (size_t i = 0; i < _floats.size(); ++i)
        stereo[i] = static_cast<int16_t>(std::lround(std::clamp(_floats[i], -1.0f, 1.0f) * 32767.0f));
#endif
}
