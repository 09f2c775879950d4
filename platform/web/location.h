#pragma once

#include <string>
#include <string_view>

namespace Web::Detail {

// Where a request goes: curl for http(s), a local read for file:// URLs and plain paths.
struct Location {
    enum class Kind { Remote, LocalFile, Unsupported };
    Kind kind;
    std::string path; // the decoded file path for LocalFile
};

Location Classify(std::string_view url);

}
