#include "platform/web/web_request.h"

namespace Web {

std::string RedactUrl(std::string_view url)
{
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::string(url);
    auto authorityStart = scheme + 3;
    auto authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string_view::npos)
        authorityEnd = url.size();
    // The last "@" of the authority ends the user information (a password may hold "@" unescaped).
    auto at = url.substr(authorityStart, authorityEnd - authorityStart).rfind('@');
    if (at == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, authorityStart)) + "***" + std::string(url.substr(authorityStart + at));
}

}
