/*
 * Turns the configured server setting into one full URL per mirror for a given file, in the order
 * the mirrors are listed.
 */
#include "content/update/server_urls.h"

#include "content/format/log_text.h"
#include "content/runtime/asset_component_config.h"

namespace Tolva {

std::vector<std::string> MirrorBaseUrls(std::string_view setting)
{
    if (setting.find(';') == std::string_view::npos)
        return { std::string(setting) };
    std::vector<std::string> bases;
    size_t start = 0;
    while (start <= setting.size()) {
        size_t end = setting.find(';', start);
        if (end == std::string_view::npos)
            end = setting.size();
        // "a; b/;" gives "a/" and "b/"; the empty entry after the last separator is dropped.
        auto base = TrimAsciiWhiteSpace(setting.substr(start, end - start));
        if (!base.empty())
            bases.push_back(std::string(base) + (base.ends_with('/') ? "" : "/"));
        start = end + 1;
    }
    // A setting of separators alone yields one empty base, so callers get at least one entry.
    if (bases.empty())
        bases.emplace_back();
    return bases;
}

std::vector<std::string> ServerFileUrls(std::string_view package, std::string_view urlPath)
{
    auto urls = MirrorBaseUrls(AssetComponentConfig::BundleServerUrl);
    for (auto& url : urls) {
        url += package;
        url += '/';
        url += urlPath;
    }
    return urls;
}

}
