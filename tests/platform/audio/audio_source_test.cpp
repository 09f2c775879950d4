#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"

#include "platform/core/process_state.h"
#include "platform/engine/objects/scene_object.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using Audio::AudioMixer;
using Audio::AudioSource;

// A clip of `seconds` of a 440 Hz tone, mono 16-bit at 22,050 Hz (the mixer resamples it).
std::unique_ptr<Engine::AudioClip> Tone(float seconds)
{
    auto clip = std::make_unique<Engine::AudioClip>();
    clip->channels = 1;
    clip->frequency = 22050;
    clip->samples = int(seconds * 22050);
    for (int i = 0; i < clip->samples; ++i)
        clip->data.push_back(int16_t(12000 * std::sin(2 * 3.14159265 * 440 * i / 22050.0)));
    return clip;
}

// Every source mixes into SDL's disk driver, whose file is then read back.
class AudioSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        AudioMixer::Shutdown();
        output = dir.Path() / "played.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "2", 1);
    }
    void TearDown() override
    {
        AudioMixer::Shutdown();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("SDL_DISKAUDIODELAY");
        Velmor::ProcessState::ResetAll();
    }

    // The samples written so far (stereo float frames).
    std::vector<float> Played()
    {
        AudioMixer::Shutdown();
        std::ifstream in(output, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    // Waits (the audio thread runs on the real clock) until `done` or two seconds.
    static bool WaitFor(std::function<bool()> const& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }

    TestSupport::TempDir dir;
    std::filesystem::path output;
};

// A played clip reaches the device whole: its length in frames at the device rate, not silent,
// at the source's volume; then the source reports it finished.
TEST_F(AudioSourceTest, PlayedSoundIsInTheDiskDriversOutput)
{
    auto clip = Tone(0.25f);
    auto* source = Engine::SceneObject::Create("speaker")->AddComponent<AudioSource>();
    source->SetClip(clip.get());
    source->SetVolume(0.5f);
    source->Play();
    EXPECT_EQ(AudioMixer::driverName(), "disk");
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(WaitFor([&] { return !source->isPlaying(); }));
    auto samples = Played();
    size_t first = 0, last = 0, loud = 0;
    float peak = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0) {
            if (!loud)
                first = i;
            last = i;
            ++loud;
            peak = std::max(peak, std::fabs(samples[i]));
        }
    ASSERT_GT(loud, 0u) << "silent";
    double frames = double(last - first) / 2;
    EXPECT_NEAR(frames, 0.25 * AudioMixer::kFrequency, 0.01 * AudioMixer::kFrequency);
    EXPECT_NEAR(peak, 0.5f * 12000 / 32768, 0.01);
}

// Stopping, a clip cleared, a looping source and one destroyed while playing: the mixer's voices
// follow, and nothing plays without a clip.
TEST_F(AudioSourceTest, StopLoopAndDestroyEndTheirVoices)
{
    auto clip = Tone(0.05f);
    auto* object = Engine::SceneObject::Create("speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->isPlaying()); // no clip
    source->SetClip(clip.get());
    source->SetLoop(true);
    source->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(source->isPlaying()); // still looping after three lengths
    source->SetClip(nullptr);
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(clip.get());
    source->Play();
    auto* second = object->AddComponent<AudioSource>();
    second->SetClip(clip.get());
    second->SetLoop(true);
    second->Play();
    EXPECT_EQ(AudioMixer::playingCount(), 2);
    Engine::Object::DestroyImmediate(object);
    EXPECT_EQ(AudioMixer::playingCount(), 0);
    // The clip may go while nothing plays it; a new source plays from its own copy.
    auto* third = Engine::SceneObject::Create("other")->AddComponent<AudioSource>();
    third->SetClip(clip.get());
    third->Play();
    clip.reset();
    EXPECT_TRUE(WaitFor([&] { return !third->isPlaying(); }));
}

}
