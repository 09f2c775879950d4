#include "platform/audio/audio_source.h"

#include "platform/audio/audio_mixer.h"
#include "platform/engine/objects/scene_object.h"

#include <algorithm>
#include <cmath>

namespace Audio {

AudioSource::~AudioSource()
{
    if (_voice)
        AudioMixer::Stop(_voice);
}

void AudioSource::SetClip(Engine::AudioClip* clip)
{
    if (clip != _clip.Get())
        Stop();
    _clip = clip;
}

void AudioSource::SetVolume(float volume)
{
    _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (_voice)
        AudioMixer::SetVolume(_voice, _volume);
}

void AudioSource::SetLoop(bool loop)
{
    _loop = loop;
    if (_voice)
        AudioMixer::SetLoop(_voice, loop);
}

void AudioSource::Play()
{
    Stop();
    auto* clip = _clip.Get();
    if (!clip || !isActiveAndEnabled())
        return;
    auto samples = std::make_shared<ClipSamples>();
    samples->channels = clip->channels;
    samples->frequency = clip->frequency;
    samples->data = clip->data;
    _voice = AudioMixer::Play(std::move(samples), _volume, _loop);
}

void AudioSource::Stop()
{
    if (_voice)
        AudioMixer::Stop(_voice);
    _voice = 0;
}

bool AudioSource::isPlaying() const
{
    return _voice && AudioMixer::IsPlaying(_voice);
}

}
