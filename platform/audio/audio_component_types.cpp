#include "platform/audio/audio_source.h"

#include "platform/engine/fields/component_fields.h"

namespace Audio {

template<typename IO>
void Fields(IO& io, AudioSource& s)
{
    io.template Property<float>("volume", [&] { return s.volume(); }, [&](float v) {
        if (v < 0 || v > 1)
            throw Engine::FieldError("must be from 0 to 1");
        s.SetVolume(v);
    });
    io.template Property<bool>("loop", [&] { return s.loop(); }, [&](bool v) { s.SetLoop(v); });
}

void RegisterAudioComponents()
{
    Engine::RegisterComponent<AudioSource>("Engine.AudioSource");
}

}
