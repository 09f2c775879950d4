#include "platform/audio/audio_mixer.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace Audio {

namespace {

struct Voice {
    uint64_t id = 0;
    std::shared_ptr<ClipSamples const> samples;
    double position = 0; // in the clip's frames
    double step = 1; // clip frames per device frame
    float volume = 1;
    bool loop = false;
};

struct Mixer {
    SDL_AudioDeviceID device = 0;
    bool ownsSubsystem = false;
    std::string driver;
    std::vector<Voice> voices; // guarded by the device lock while the device is open
    uint64_t nextId = 1;
};

Mixer& M()
{
    static Mixer mixer;
    return mixer;
}

// On SDL's audio thread, under the device lock.
void Mix(void*, Uint8* stream, int length)
{
    auto* out = reinterpret_cast<float*>(stream);
    int frames = length / int(sizeof(float) * AudioMixer::kChannels);
    std::fill(out, out + frames * AudioMixer::kChannels, 0.0f);
    auto& voices = M().voices;
    for (auto& voice : voices) {
        auto const& clip = *voice.samples;
        int clipFrames = clip.channels ? int(clip.data.size()) / clip.channels : 0;
        if (clipFrames == 0) {
            voice.position = -1;
            continue;
        }
        for (int f = 0; f < frames; ++f) {
            if (voice.position >= clipFrames) {
                if (!voice.loop) {
                    voice.position = -1;
                    break;
                }
                voice.position = std::fmod(voice.position, double(clipFrames));
            }
            int at = int(voice.position);
            float left = float(clip.data[size_t(at * clip.channels)]) / 32768.0f;
            float right = clip.channels > 1 ? float(clip.data[size_t(at * clip.channels + 1)]) / 32768.0f : left;
            out[f * 2] += left * voice.volume;
            out[f * 2 + 1] += right * voice.volume;
            voice.position += voice.step;
        }
    }
    std::erase_if(voices, [](Voice const& v) { return v.position < 0; });
    for (int i = 0; i < frames * AudioMixer::kChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// A machine with no sound card and no sound server: SDL's ALSA driver would print its failures on
// the terminal before giving up, so such a machine goes to the dummy driver at once.
bool NoSoundHere()
{
    if (std::getenv("SDL_AUDIODRIVER"))
        return false;
    std::error_code error;
    if (std::filesystem::exists("/dev/snd", error))
        return false;
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        for (char const* socket : { "pulse/native", "pipewire-0" })
            if (std::filesystem::exists(std::filesystem::path(runtime) / socket, error))
                return false;
    }
    return true;
}

// Starts SDL's audio with the driver its hint names and opens the default device; 0 when either
// fails (the subsystem is then left as it was).
SDL_AudioDeviceID Start(SDL_AudioSpec const& wanted)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec got {};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (!device)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

bool Open()
{
    auto& m = M();
    if (m.device)
        return true;
    SDL_AudioSpec wanted {};
    wanted.freq = AudioMixer::kFrequency;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AudioMixer::kChannels;
    wanted.samples = 1024;
    wanted.callback = &Mix;
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_AudioSpec got {};
        m.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    } else {
        // No device or no driver here: sound goes nowhere, which is never an error.
        bool dummy = NoSoundHere();
        if (dummy)
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        m.device = Start(wanted);
        if (!m.device && !dummy && !std::getenv("SDL_AUDIODRIVER")) {
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            m.device = Start(wanted);
        }
        m.ownsSubsystem = m.device != 0;
    }
    if (!m.device) {
        Engine::Debug::LogWarning(std::string("audio: the device did not open: ") + SDL_GetError());
        return false;
    }
    m.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

template<typename F>
void Locked(F&& change)
{
    auto& m = M();
    if (!m.device) {
        change();
        return;
    }
    SDL_LockAudioDevice(m.device);
    change();
    SDL_UnlockAudioDevice(m.device);
}

Voice* Find(uint64_t id)
{
    for (auto& voice : M().voices)
        if (voice.id == id)
            return &voice;
    return nullptr;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Audio::AudioMixer", Velmor::ProcessState::Stage::Facades, [] {
    Locked([] { M().voices.clear(); });
});

}

uint64_t AudioMixer::Play(std::shared_ptr<ClipSamples const> samples, float volume, bool loop)
{
    if (!samples || samples->channels <= 0 || samples->frequency <= 0 || !Open())
        return 0;
    Voice voice;
    voice.id = M().nextId++;
    voice.step = double(samples->frequency) / double(kFrequency);
    voice.samples = std::move(samples);
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    voice.loop = loop;
    uint64_t id = voice.id;
    Locked([&] { M().voices.push_back(std::move(voice)); });
    return id;
}

void AudioMixer::Stop(uint64_t voice)
{
    Locked([&] { std::erase_if(M().voices, [&](Voice const& v) { return v.id == voice; }); });
}

void AudioMixer::SetVolume(uint64_t voice, float volume)
{
    Locked([&] {
        if (auto* v = Find(voice))
            v->volume = std::clamp(volume, 0.0f, 1.0f);
    });
}

void AudioMixer::SetLoop(uint64_t voice, bool loop)
{
    Locked([&] {
        if (auto* v = Find(voice))
            v->loop = loop;
    });
}

bool AudioMixer::IsPlaying(uint64_t voice)
{
    bool playing = false;
    Locked([&] { playing = voice && Find(voice); });
    return playing;
}

int AudioMixer::playingCount()
{
    int count = 0;
    Locked([&] { count = int(M().voices.size()); });
    return count;
}

std::string AudioMixer::driverName()
{
    return M().driver;
}

void AudioMixer::Shutdown()
{
    auto& m = M();
    if (m.device)
        SDL_CloseAudioDevice(m.device);
    m.device = 0;
    m.voices.clear();
    m.driver.clear();
    if (m.ownsSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.ownsSubsystem = false;
}

}
