/*
 * Converts between Mono strings and UTF-8 text using Mono's embedding functions.
 */
#include "hotobjects/managed_string.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-publib.h>

namespace Velmor::Core {

std::string ManagedString::ToUtf8(MonoString* text)
{
    if (!text)
        return {};
    char* raw = mono_string_to_utf8(text);
    std::string result = raw ? raw : "";
    // Mono allocated the buffer, so mono_free must release it, after the copy.
    mono_free(raw);
    return result;
}

MonoString* ManagedString::New(std::string_view text)
{
    return mono_string_new_len(mono_domain_get(), text.data(), unsigned(text.size()));
}

}
