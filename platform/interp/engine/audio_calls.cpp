// Internal calls of Engine.dll's AudioClip and AudioSource, forwarding to platform/audio.

#include "platform/audio/audio_source.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"

namespace Interp {

namespace {

using namespace EngineCalls;
using Audio::AudioSource;

// `which` 0 reads the channel count and 1 the frequency; any other number, not just 2, reads the
// sample count. A missing clip gives 0 and leaves the pending exception that Require raised, so
// the 0 is no real reading.
int32_t ClipInfo(int64_t id, int32_t which)
{
    auto* clip = Require<Engine::AudioClip>(id);
    if (!clip)
        return 0;
    return which == 0 ? clip->channels : which == 1 ? clip->frequency : clip->samples;
}

MonoObject* SourceGetClip(int64_t id)
{
    auto* source = Require<AudioSource>(id);
    return source ? ProxyOf(source->clip()) : nullptr;
}

void SourceSetClip(int64_t id, int64_t clip)
{
    auto* source = Require<AudioSource>(id);
    if (!source)
        return;
    Engine::AudioClip* value = nullptr;
    // Handle 0 means no clip and passes null on to the source. A nonzero handle that finds no clip
    // raises the missing-reference exception through Require and returns early, so a stale handle
    // leaves the current clip in place instead of clearing it.
    if (clip && !(value = Require<Engine::AudioClip>(clip)))
        return;
    source->SetClip(value);
}

float SourceGetVolume(int64_t id)
{
    auto* source = Require<AudioSource>(id);
    return source ? source->volume() : 0.0f;
}

void SourceSetVolume(int64_t id, float value)
{
    if (auto* source = Require<AudioSource>(id))
        source->SetVolume(value);
}

bool SourceGetLoop(int64_t id)
{
    auto* source = Require<AudioSource>(id);
    // A missing source reads as false, together with the pending exception from Require.
    return source && source->loop();
}

void SourceSetLoop(int64_t id, bool value)
{
    if (auto* source = Require<AudioSource>(id))
        source->SetLoop(value);
}

void SourcePlay(int64_t id)
{
    if (auto* source = Require<AudioSource>(id))
        source->Play();
}

void SourceStop(int64_t id)
{
    if (auto* source = Require<AudioSource>(id))
        source->Stop();
}

bool SourceIsPlaying(int64_t id)
{
    auto* source = Require<AudioSource>(id);
    return source && source->isPlaying();
}

}

namespace Internal {

void RegisterAudioCalls()
{
    // The keys follow Mono's form for internal calls: namespace and class, a double colon, then
    // the managed method. That method may differ from the C++ name, as with PlayNative below, so a
    // rename on either side has to keep the string in step.
    InternalCalls::Add<&ClipInfo>("Engine.AudioClip::GetInfo");
    InternalCalls::Add<&SourceGetClip>("Engine.AudioSource::GetClip");
    InternalCalls::Add<&SourceSetClip>("Engine.AudioSource::SetClip");
    InternalCalls::Add<&SourceGetVolume>("Engine.AudioSource::GetVolume");
    InternalCalls::Add<&SourceSetVolume>("Engine.AudioSource::SetVolume");
    InternalCalls::Add<&SourceGetLoop>("Engine.AudioSource::GetLoop");
    InternalCalls::Add<&SourceSetLoop>("Engine.AudioSource::SetLoop");
    InternalCalls::Add<&SourcePlay>("Engine.AudioSource::PlayNative");
    InternalCalls::Add<&SourceStop>("Engine.AudioSource::StopNative");
    InternalCalls::Add<&SourceIsPlaying>("Engine.AudioSource::GetIsPlaying");
}

}

}
