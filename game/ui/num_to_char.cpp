#include "game/ui/num_to_char.h"

#include <cstdio>
#include <cstdlib>

namespace Game::UI {

namespace {

// A float with two decimals, as Mono's "F2" writes a System.Single: its 7 significant digits
// first, then rounded half away from zero. Only called with positive quotients.
std::string FormatF2(float value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.6e", double(value));
    // "d.dddddde+XX": the 7 digits as an integer and the power of ten of the first one.
    int64_t mantissa = 0;
    char const* p = digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa = mantissa * 10 + (*p - '0');
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value = mantissa * 10^(exponent - 6); hundredths = mantissa * 10^(exponent - 4).
    int shift = exponent - 4;
    int64_t hundredths = mantissa;
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i)
            hundredths *= 10;
    } else {
        int64_t divisor = 1;
        for (int i = 0; i < -shift && divisor <= 100000000; ++i)
            divisor *= 10;
        hundredths = mantissa / divisor + (mantissa % divisor * 2 >= divisor ? 1 : 0);
    }
    char out[48];
    std::snprintf(out, sizeof out, "%lld.%02lld", static_cast<long long>(hundredths / 100), static_cast<long long>(hundredths % 100));
    return out;
}

}

NumToChar& NumToChar::Instance()
{
    static NumToChar instance;
    return instance;
}

std::string NumToChar::ToChar(int64_t num) const
{
    struct Unit {
        int64_t from;
        float divisor;
        char const* name;
    };
    static constexpr Unit kUnits[] = {
        { 100000000, 100000000.f, "亿" },
        { 10000000, 10000000.f, "千万" },
        { 1000000, 1000000.f, "百万" },
        { 100000, 100000.f, "十万" },
        { 10000, 10000.f, "万" },
        { 1000, 1000.f, "千" },
    };
    for (auto const& unit : kUnits)
        if (num >= unit.from)
            return FormatF2(float(num) / unit.divisor) + unit.name;
    return std::to_string(int32_t(num));
}

}
