/*
 * Checks how a price text is prepared for display. PriceLayoutKind picks 1 or 0 from the currency
 * pair, and SplitPriceText uses that kind and a tail length to cut the text into head, big digits
 * and tail. PriceDirection compares two price texts and gives 1, 0 or -1.
 */
#include "KXCommonLib/controls/PriceText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Surrounding spaces are ignored, but case and the full name count, so "usd/jpy" and "USD/JPYX"
// get 0.
TEST(PriceText, LayoutKindOfCurrencyPairs) {
    for (const char* pair : {"USD/JPY", "EUR/JPY", "AUD/JPY", "USK/JPY", "EUK/JPY", "AUK/JPY",
                             "GBK/JPY", "CNH/JPY", "  USD/JPY "})
        EXPECT_EQ(1, PriceLayoutKind(pair)) << pair;
    for (const char* pair : {"GBP/JPY", "EUR/USD", "usd/jpy", "", "USD/JPYX"})
        EXPECT_EQ(0, PriceLayoutKind(pair)) << pair;
}

TEST(PriceText, DirectionComparesNumbersWithoutSeparators) {
    struct Case {
        const char* before;
        const char* after;
        int32_t expected;
    };
    // Commas are dropped and the values compared as numbers, so "1,000" is above "999". An empty
    // side gives 0, while "abc" counts as zero.
    const std::vector<Case> cases = {
        {"1,234.5", "1,235.0", 1}, {"1,235.0", "1,234.5", -1}, {"112.345", "112.345", 0},
        {"", "112.345", 0},        {"112.345", "", 0},         {"abc", "0.1", 1},
        {"0.1", "abc", -1},        {"9.9", "10.0", 1},         {"1,000", "999", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PriceDirection(c.before, c.after)) << c.before << " -> " << c.after;
}

TEST(PriceText, SplitsIntoHeadBigAndTail) {
    struct Case {
        const char* text;
        int32_t kind;
        int32_t tailLengthBefore;
        PriceParts previous;
        PriceParts expected;
        int32_t tailLengthAfter;
    };
    // The tail is cut off first, then two characters for big, and head gets the rest. Kind 1 sets
    // the tail length to 1, whatever came in.
    const std::vector<Case> cases = {
        {"112.345", 1, 0, {}, {"112.", "34", "5"}, 1},
        {"112.345", 1, 3, {}, {"112.", "34", "5"}, 1},
        {"1.0845", 0, 0, {}, {"1.08", "45", ""}, 0},
        {"1.08451", 0, 1, {}, {"1.08", "45", "1"}, 1},
        {"1,234.5", 0, 1, {}, {"1,23", "4.", "5"}, 1},
        // tail length 0 keeps the previous tail
        {"1.0845", 0, 0, {"x", "y", "9"}, {"1.08", "45", "9"}, 0},
        // no point: everything empty
        {"112", 1, 1, {"a", "b", "c"}, {}, 1},
        {"", 0, 1, {"a", "b", "c"}, {}, 1},
        // shorter than the split needs: clamped, never a negative length
        {"1.", 1, 0, {}, {"", "1", "."}, 1},
        {".", 1, 0, {}, {"", "", "."}, 1},
        {"1.2", 0, 5, {}, {"", "", "1.2"}, 5},
        {"1.23", 0, 3, {}, {"", "1", ".23"}, 3},
    };
    for (const Case& c : cases) {
        // Parts and tail length are both read and written by the call, so each case starts from
        // its own copies.
        PriceParts parts = c.previous;
        int32_t tailLength = c.tailLengthBefore;
        SplitPriceText(c.text, c.kind, tailLength, parts);
        EXPECT_EQ(c.expected, parts) << "[" << c.text << "] kind " << c.kind << ": [" << parts.head
                                     << "|" << parts.big << "|" << parts.tail << "]";
        EXPECT_EQ(c.tailLengthAfter, tailLength) << c.text;
    }
}

}  // namespace
