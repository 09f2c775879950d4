#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tolva {

// Text helpers shared by the version log and CRC log readers. Views returned point into the text
// given and stay valid as long as it does.

// Splits at every `separator`, without trimming; empty parts stay, and a text without it is one part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// Splits at every line feed; a final line feed gives a last, empty line. A carriage return stays
// part of its line.
std::vector<std::string_view> SplitLines(std::string_view text);

// Splits at every "|", without trimming; empty fields stay.
std::vector<std::string_view> SplitFields(std::string_view line);

// True for an empty line or one made only of white space (ASCII and the Unicode space characters).
bool IsBlankLine(std::string_view line);

// Trims ASCII white space (tab, line feed, vertical tab, form feed, carriage return, space).
std::string_view TrimAsciiWhiteSpace(std::string_view text);

// A decimal integer with optional surrounding ASCII white space and an optional leading sign;
// none when the text is not such a number or does not fit in T.
template<typename T>
std::optional<T> ParseDecimal(std::string_view text)
{
    static_assert(std::is_integral_v<T>);
    text = TrimAsciiWhiteSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Parse the magnitude wide so that the most negative value and "-0" of unsigned types work.
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    if (negative) {
        if (magnitude == 0)
            return T { 0 };
        if constexpr (std::is_unsigned_v<T>) {
            return std::nullopt;
        } else {
            if (magnitude > uint64_t(std::numeric_limits<T>::max()) + 1)
                return std::nullopt;
            return T(-int64_t(magnitude - 1) - 1);
        }
    }
    if (magnitude > uint64_t(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(magnitude);
}

}
