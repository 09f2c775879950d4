/*
 * Exposes the localisation functions to managed code under the names of its extern methods, with
 * thin bodies that forward to Localization.
 */
#include "game/localization/localization_calls.h"

#include "game/localization/localization.h"
#include "platform/interp/internal_calls.h"

namespace Velmor::Core {

namespace {

std::string CurrentLanguageCall()
{
    return Localization::CurrentLanguage();
}

void ChangeLanguageCall(std::string lang)
{
    Localization::ChangeLanguage(lang);
}

// Returning by value copies the text, which is needed because the reference from GetString is
// valid only until the next call.
std::string GetStringCall(std::string key)
{
    return Localization::GetString(key);
}

}

void RegisterLocalizationCalls()
{
    using Interp::InternalCalls;
    InternalCalls::Add<&CurrentLanguageCall>("Velmor.Core.Localization::GetCurrentLanguage");
    InternalCalls::Add<&ChangeLanguageCall>("Velmor.Core.Localization::ChangeLanguageNative");
    InternalCalls::Add<&GetStringCall>("Velmor.Core.Localization::GetStringNative");
}

}
