#include "game/ui/num_to_char.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Every magnitude at its edges; the decimals round as the managed runtime writes a float with
// "F2" (7 significant digits, then half away from zero: 1.005f is 1.00499999... and gives 1.01).
TEST(NumToCharTest, MagnitudesAsOneTable)
{
    struct Row {
        int64_t num;
        char const* expected;
    };
    Row const rows[] = {
        { 0, "0" },
        { -5, "-5" },
        { -1234567, "-1234567" },
        { 999, "999" },
        { 1000, "1.00千" },
        { 1005, "1.01千" },
        { 1015, "1.02千" },
        { 9999, "10.00千" },
        { 10000, "1.00万" },
        { 12345, "1.23万" },
        { 99999, "10.00万" },
        { 100000, "1.00十万" },
        { 999999, "10.00十万" },
        { 1000000, "1.00百万" },
        { 1234567, "1.23百万" },
        { 10000000, "1.00千万" },
        { 12345678, "1.23千万" },
        { 99999999, "10.00千万" },
        { 100000000, "1.00亿" },
        { 250000000, "2.50亿" },
        { std::numeric_limits<int64_t>::max(), "92233720000.00亿" },
    };
    auto& formatter = Game::UI::NumToChar::Instance();
    EXPECT_EQ(&formatter, &Game::UI::NumToChar::Instance());
    for (auto const& row : rows)
        EXPECT_EQ(formatter.ToChar(row.num), row.expected) << row.num;
}

}
