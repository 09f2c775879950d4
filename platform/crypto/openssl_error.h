#pragma once

#include "platform/core/result.h"

#include <string_view>

namespace Crypto::Detail {

// An Error saying what failed, followed by OpenSSL's reason when it left one. Drains the calling
// thread's OpenSSL error queue so that a stale entry never shows up in a later, unrelated error.
Velmor::Error OpensslError(std::string_view what);

// Drops whatever OpenSSL queued on this thread (after a failure that is answered differently).
void ClearOpensslErrors();

}
