// The count edit's rules: typed texts, Enter and spin steps against the 1 to 3000 range.

#include <gtest/gtest.h>

#include "Scr3002/form/DisplayCount.h"

namespace {

using namespace scr3002;

// Passes texts and step sizes straight to the count edit's three handlers and checks the CountEdit
// each returns. Typing and Enter share one clamp but differ on an empty text and on when a value
// is applied. A spin step relies on the typing handler to correct a value below the range.
struct TextCase {
    const char* text;
    int32_t value;
    bool rewrite;
    bool apply;
};

TEST(DisplayCount, TypedTextIsClampedAndOnlyOutOfRangeIsApplied) {
    const TextCase cases[] = {
        {"0", 1, true, true},           {"5000", 3000, true, true}, {"250", 250, false, false},
        {" 3000 ", 3000, false, false}, {"", 1, true, true},        {"1", 1, false, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        CountEdit got = OnCountTextChanged(c.text);
        EXPECT_EQ(c.value, got.value);
        EXPECT_EQ(c.rewrite, got.rewrite);
        EXPECT_EQ(c.apply, got.apply);
    }
}

TEST(DisplayCount, EnterAppliesTheTextOrOneHundred) {
    // An empty text gives 100 here but 1 while typing, and 250 is applied here but not while
    // typing.
    const TextCase cases[] = {
        {"", 100, false, true},
        {"250", 250, false, true},
        {"9999", 3000, true, true},
        {"0", 1, true, true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        CountEdit got = OnCountEnter(c.text);
        EXPECT_EQ(c.value, got.value);
        EXPECT_EQ(c.rewrite, got.rewrite);
        EXPECT_EQ(c.apply, got.apply);
    }
}

TEST(DisplayCount, SpinStepsByOneWithinTheRange) {
    EXPECT_EQ(101, OnCountSpin(100, 1).value);
    EXPECT_EQ(99, OnCountSpin(100, -1).value);
    EXPECT_EQ(3000, OnCountSpin(3000, 1).value);
    EXPECT_EQ(0, OnCountSpin(1, -1).value);
    EXPECT_FALSE(OnCountSpin(1, -1).apply);  // the text change then makes it 1
    // The spin's own floor is 0, one below the range, so a second step down never gives -1.
    EXPECT_EQ(0, OnCountSpin(0, -1).value);
}

}  // namespace
