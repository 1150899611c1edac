// Numbers read out of the gateway's texts: the readers give what the C library's strtod and
// strtoll give (the managers read prices and amounts with those before), for plain decimals,
// blanks, signs, limits and malformed texts.

#include "format/model/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The same double, bit for bit (a NaN and its sign included).
void ExpectSameDouble(const std::string& text) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const double read = bizfmt::ReadDouble(text);
    EXPECT_EQ(std::memcmp(&expected, &read, sizeof read), 0)
        << "\"" << text << "\": strtod " << expected << ", read " << read;
}

TEST(NumberText, DoublesReadAsStrtodReadsThem) {
    const std::string cases[] = {
        "150.123", "1.08502", "0", "-0", "-0.0", "0.1", "-123.4565", "5.", ".5", "-.5", ".", "-",
        "", "  ", "+1.5", " 1.5", "\t-2.25", "1.5x", "1,234.5", "12abc", "abc",
        // Rounding of the last bit: halfway cases and more digits than a double holds.
        "9007199254740993", "9007199254740993.0000000001", "0.1000000000000000055511151231257827",
        "0.123456789012345678901234567890",
        "179769313486231570814527423731704356798070567525844996"
        "598917476803157260780028538760589558632766878171540458"
        "953514382464234321326889464182768467546703537516986049"
        "910576551282076245490090389328944075868508455133942304"
        "583236903222948165808559332123348274797826204144723168"
        "738177180919299881250404026184124858368",
        // Out of range: infinity and zero as strtod gives them.
        "1" + std::string(400, '0'), "-1" + std::string(400, '0'),
        "0." + std::string(400, '0') + "1", "0." + std::string(320, '0') + "4",
        // Other forms, which the C library reads its own way.
        "1e3", "1.5E-3", "1e", "0x1A", "0x1p3", "inf", "-infinity", "nan", "-nan", "1e400"};
    for (const std::string& text : cases)
        ExpectSameDouble(text);
    // Prices and amounts as the gateway writes them, of every length and number of decimals.
    std::mt19937_64 random(2026);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int whole = 1 + static_cast<int>(random() % 20);
        const int decimals = static_cast<int>(random() % 22);
        for (int d = 0; d < whole; ++d)
            text += static_cast<char>('0' + random() % 10);
        if (decimals > 0 || random() % 2 == 0)
            text += '.';
        for (int d = 0; d < decimals; ++d)
            text += static_cast<char>('0' + random() % 10);
        ExpectSameDouble(text);
    }
}

TEST(NumberText, IntegersReadAsStrtollReadsThem) {
    const char* cases[] = {"",
                           "-",
                           "+",
                           "0",
                           "-0",
                           "  42",
                           "\t-7x",
                           " +5",
                           "+-3",
                           "12.9",
                           "1e5",
                           "0x10",
                           "2147483647",
                           "2147483648",
                           "-2147483648",
                           "-2147483649",
                           "9223372036854775807",
                           "9223372036854775808",
                           "-9223372036854775808",
                           "-9223372036854775809",
                           "99999999999999999999999",
                           "-99999999999999999999999",
                           "000000000000000000000000000123"};
    for (const char* text : cases) {
        const long long expected = std::strtoll(text, nullptr, 10);
        EXPECT_EQ(bizfmt::ReadInt64(text), expected) << "\"" << text << "\"";
        const long long held =
            std::min<long long>(std::max<long long>(expected, std::numeric_limits<int32_t>::min()),
                                std::numeric_limits<int32_t>::max());
        EXPECT_EQ(bizfmt::ReadInt32(text), held) << "\"" << text << "\"";
    }
}

}  // namespace
