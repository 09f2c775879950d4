#pragma once

#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmor {

// Nesting deeper than this is refused before it can exhaust the stack of whoever walks the document.
inline constexpr size_t kJsonMaxDepth = 256;

// Why a document was refused, and where: `line` and `column` (1-based, the column in characters)
// of the token at fault, or of the place the syntax broke; both 0 when the text has no such place.
struct JsonError {
    std::string message;
    size_t line = 0;
    size_t column = 0;

    // "LINE:COLUMN", or empty when there is no place.
    std::string Where() const;
};

// One JSON document of outside input, read without throwing. Besides what the library refuses
// (syntax, invalid UTF-8, trailing content), it refuses a field given twice in one object (the
// library would keep the last), a number out of double range and nesting deeper than `maxDepth`.
// Messages read "not valid JSON: why" for syntax, else "PLACE: why", the place written as
// `bundles[0].file` (`rootName` for the document itself). Any thread.
Result<nlohmann::json, JsonError> ReadStrictJson(std::string_view text, std::string_view rootName = "document", size_t maxDepth = kJsonMaxDepth);

}
