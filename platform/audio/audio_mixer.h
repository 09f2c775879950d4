#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Audio {

// A clip's samples as the mixer keeps them while they play.
struct ClipSamples {
    int channels = 0;
    int frequency = 0;
    std::vector<int16_t> data; // interleaved
};

// The one output device and its voices. The device is opened at the first Play: SDL's default
// driver (SDL_AUDIODRIVER chooses), else its dummy driver. Voices are mixed on SDL's audio thread;
// the main thread changes them under SDL's device lock. Main thread unless said otherwise.
class AudioMixer {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;

    // Starts a voice; 0 when no device could be opened at all.
    static uint64_t Play(std::shared_ptr<ClipSamples const> samples, float volume, bool loop);
    static void Stop(uint64_t voice);
    static void SetVolume(uint64_t voice, float volume);
    static void SetLoop(uint64_t voice, bool loop);
    static bool IsPlaying(uint64_t voice);
    // Voices still playing.
    static int playingCount();
    // The audio driver in use ("" before the first Play).
    static std::string driverName();
    // Stops every voice and closes the device (the next Play opens it again, reading the driver
    // settings again).
    static void Shutdown();
};

}
