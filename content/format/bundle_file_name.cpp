/*
 * Decides whether a bundle file name may be used and turns names into local paths and URL paths.
 * CheckBundleFileName tests the whole name first, then each segment, then the reserved names, and
 * reports the first rule broken. The two path functions check nothing themselves, so a name should
 * pass CheckBundleFileName before they are used on it.
 */
#include "content/format/bundle_file_name.h"

#include "content/format/version_log.h"
#include "platform/web/web_request.h"

#include <algorithm>
#include <cctype>

namespace Tolva {

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte
        // can be.
        if (std::tolower(uint8_t(text[i])) != std::tolower(uint8_t(word[i])))
            return false;
    }
    return true;
}

Velmor::Result<void> CheckBundleFileName(std::string_view name)
{
    auto refuse = [&](std::string_view why) {
        return Velmor::Error { "refused bundle file name " + QuoteLine(name) + ": " + std::string(why) };
    };
    if (name.empty())
        return refuse("it is empty");
    if (name.find('\0') != std::string_view::npos)
        return refuse("it contains a NUL");
    if (name.front() == '/' || name.front() == '\\')
        return refuse("it is absolute");
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(uint8_t(name[0])))
        return refuse("it starts with a drive prefix");
    size_t start = 0;
    // The bound is <= so that a trailing separator still yields a last, empty segment: for "a/"
    // the second round starts at 2, the size, and the name is refused.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        auto segment = name.substr(start, end - start);
        if (segment.empty())
            return refuse("it has an empty segment");
        if (segment == "." || segment == "..")
            return refuse("it has a \"" + std::string(segment) + "\" segment");
        // Tested for each segment, so "ui/.velmor-x" is refused as well as ".velmor-x".
        if (segment.starts_with(kReservedFilePrefix))
            return refuse("names starting with \"" + std::string(kReservedFilePrefix) + "\" are the update's own temporary files");
        start = end + 1;
    }
    // Case is ignored: on a file system that ignores it, "crclog.txt" would still be the CRC log.
    for (auto reserved : kPackageLogFileNames) {
        // The whole name is compared, so "sub/CRCLog.txt" passes: it names another file than the
        // log at the top of the package.
        if (EqualsIgnoringAsciiCase(name, reserved))
            return refuse("it is the name of the package's own " + std::string(reserved));
    }
    for (auto reserved : kSignatureFileNames) {
        if (EqualsIgnoringAsciiCase(name, reserved))
            return refuse("it is the name of the package's signature file " + std::string(reserved));
    }
    return {};
}

std::string LocalBundleFilePath(std::string_view name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string BundleFileUrlPath(std::string_view name)
{
    if (name.find('\\') == std::string_view::npos)
        return Web::EscapeURL(name);
    std::string path;
    size_t start = 0;
    // Only "\" splits here; "ui\a b" is escaped as "ui" and "a b", and the "/" between them is
    // added unescaped.
    while (true) {
        size_t end = name.find('\\', start);
        if (end == std::string_view::npos) {
            path += Web::EscapeURL(name.substr(start));
            return path;
        }
        path += Web::EscapeURL(name.substr(start, end - start));
        path += '/';
        start = end + 1;
    }
}

std::string ShaderBundleFileName(std::string_view bundlePackageName)
{
    std::string name = "shader_";
    // Changes A to Z only, whatever the locale, and copies other bytes as they are: "MainUI" gives
    // "shader_mainui".
    for (char c : bundlePackageName)
        name.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return name;
}

}
