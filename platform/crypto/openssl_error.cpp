#include "platform/crypto/openssl_error.h"

#include <openssl/err.h>

#include <string>

namespace Crypto::Detail {

Velmor::Error OpensslError(std::string_view what)
{
    std::string message(what);
    // The first entry is the root cause; later ones are the layers that passed it on.
    if (unsigned long code = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        message += " (";
        message += reason;
        message += ")";
    }
    ERR_clear_error();
    return { std::move(message) };
}

void ClearOpensslErrors()
{
    ERR_clear_error();
}

}
