/*
 * Checks platform::LeadingDouble against the C library's strtod by reading the same text with both
 * and comparing the results. One test feeds a fixed table of odd and extreme inputs, the other
 * feeds generated decimals and two chosen ones, and both go through ExpectSameAsStrtod. No
 * expected values are written down, so strtod, with the decimal point of the process's current
 * locale, is the reference.
 */
#include "platform/core/LeadingNumber.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

namespace {

// What the C library reads: the reading the function must give, bit for bit.
double Strtod(const std::string& text) {
    // strtod stops at the first character it cannot use and gives 0 when no number is found. The
    // null end pointer means only the value is compared, not how much text was read.
    return std::strtod(text.c_str(), nullptr);
}

void ExpectSameAsStrtod(const std::string& text) {
    const double ours = platform::LeadingDouble(text);
    const double theirs = Strtod(text);
    // Comparing bytes tells -0 from 0, which == would treat as equal, and lets a NaN match the
    // same NaN, which == never does.
    EXPECT_EQ(0, std::memcmp(&ours, &theirs, sizeof ours))
        << '"' << text << "\": " << ours << " against " << theirs;
}

TEST(LeadingDouble, ReadsWhatTheCLibraryReads) {
    // The 400-zero texts leave the range of a double at both ends: the first overflows to
    // infinity, the second underflows to 0.
    const std::string texts[] = {"150.125",
                                 "-0.5",
                                 "-.5",
                                 ".5",
                                 "5.",
                                 "0",
                                 "-0",
                                 "007.10",
                                 "1.5abc",
                                 "12,5",
                                 "149.9 ",
                                 "",
                                 " ",
                                 "-",
                                 ".",
                                 "-.",
                                 "abc",
                                 "  149.5",
                                 "\t-3",
                                 "+2.5",
                                 "1e3",
                                 "1.5E-2",
                                 "2e",
                                 "0x1A",
                                 "0x",
                                 "1.0x2",
                                 "inf",
                                 "-nan",
                                 "1" + std::string(400, '0'),
                                 "0." + std::string(400, '0') + "1",
                                 "179769313486231570000000000000000000000000000000"
                                 "00000000000000000000000000000000000000000000000000"
                                 "00000000000000000000000000000000000000000000000000"
                                 "00000000000000000000000000000000000000000000000000"
                                 "00000000000000000000000000000000000000000000000000"
                                 "00000000000000000000000000000000000000000000000000"
                                 "000000000000.5",
                                 "0.1000000000000000055511151231257827021181583404541015625",
                                 "2.2250738585072011e-308",
                                 "4.9406564584124654e-324"};
    for (const std::string& text : texts) {
        ExpectSameAsStrtod(text);
    }
}

// Prices and amounts as the gateway writes them, and decimals of every length up to 20 digits,
// including halfway cases that only a correctly rounded reading gets right.
TEST(LeadingDouble, RoundsDecimalsAsTheCLibraryDoes) {
    // The fixed seed and plain remainders, with no library distribution, give the same texts on
    // every run, so a failure can be repeated.
    std::mt19937_64 random(17);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 20);
        std::string text = random() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            text += static_cast<char>('0' + random() % 10);
        }
        // Counts the digits after the point, from none to all of them. Inserting from the end
        // keeps the point behind a sign: "-123" becomes "-123." for 0 and "-.123" for 3.
        const int point = static_cast<int>(random() % (digits + 1));
        text.insert(text.size() - static_cast<std::size_t>(point), ".");
        ExpectSameAsStrtod(text);
    }
    ExpectSameAsStrtod("9007199254740993");  // 2^53 + 1: halfway between two doubles
    ExpectSameAsStrtod("0.30000000000000004");
}

}  // namespace
