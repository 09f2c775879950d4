#pragma once

#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace Velmor {

// Nesting deeper than this is refused before it can exhaust the stack of whoever walks the document.
inline constexpr size_t kJsonMaxDepth = 256;

// One JSON document of outside input, read without throwing. Besides what the library refuses
// (syntax, invalid UTF-8, trailing content), it refuses a field given twice in one object (the
// library would keep the last), a number out of double range and nesting deeper than `maxDepth`.
// Errors read "not valid JSON: why" for syntax, else "PLACE: why", the place written as
// `bundles[0].file` (`rootName` for the document itself). Any thread.
Result<nlohmann::json> ReadStrictJson(std::string_view text, std::string_view rootName = "document", size_t maxDepth = kJsonMaxDepth);

}
