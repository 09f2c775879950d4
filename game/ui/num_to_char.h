#pragma once

#include <cstdint>
#include <string>

namespace Game::UI {

// Writes large numbers compactly with Chinese magnitude units: up to 999 as the integer, then the
// number divided by 1,000 ... 100,000,000 (in single precision) with two decimals and "千",
// "万", "十万", "百万", "千万" or "亿". Stateless.
class NumToChar {
public:
    static NumToChar& Instance();

    // "999", "1.00千", "1.23万", "2.50亿". The decimals round as the managed runtime's "F2" of a
    // float does: to 7 significant digits, then half away from zero; the separator is a point.
    std::string ToChar(int64_t num) const;
};

}
