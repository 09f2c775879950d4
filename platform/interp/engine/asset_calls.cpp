// Internal calls of Engine.dll's asset classes loaded from bundles (TextAsset, the template object).

#include "platform/engine/assets/asset_bundle.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"

#include <mono/metadata/object.h>

#include <cstring>

namespace Interp {

namespace {

using namespace EngineCalls;

Result<std::string> TextAssetText(int64_t id)
{
    return std::string(TRY(Live<Engine::TextAsset>(id, "TextAsset"))->text());
}

Result<MonoArray*> TextAssetBytes(int64_t id)
{
    auto* asset = TRY(Live<Engine::TextAsset>(id, "TextAsset"));
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), asset->bytes.size());
    if (!asset->bytes.empty())
        std::memcpy(mono_array_addr(bytes, uint8_t, 0), asset->bytes.data(), asset->bytes.size());
    return bytes;
}

Result<std::string> TemplateJson(int64_t id)
{
    return TRY(Live<Engine::TemplateObject>(id, "TemplateObject"))->json;
}

}

namespace Internal {

void RegisterAssetCalls()
{
    InternalCalls::Add<&TextAssetText>("Engine.TextAsset::GetText");
    InternalCalls::Add<&TextAssetBytes>("Engine.TextAsset::GetBytes");
    InternalCalls::Add<&TemplateJson>("Engine.TemplateObject::GetJson");
}

}

}
