#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tolva {

// The base URLs of AssetComponentConfig::BundleServerUrl: one URL, or several separated by ";"
// (mirrors, tried in order). White space around each is dropped and empty entries are skipped; in a
// list of several, each base gets the "/" that ends it when missing. One URL is used exactly as set.
std::vector<std::string> MirrorBaseUrls(std::string_view setting);

// The URLs of one file of a package on every mirror: base + package + "/" + urlPath (urlPath
// escaped already). Reads BundleServerUrl. Main thread.
std::vector<std::string> ServerFileUrls(std::string_view package, std::string_view urlPath);

}
