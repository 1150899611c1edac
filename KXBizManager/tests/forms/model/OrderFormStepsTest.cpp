// Spin-button steps of prices and quantities, screen-choice entries and date codes.

#include <gtest/gtest.h>

#include "KXBizManager/forms/OrderFormSteps.h"
#include "kxtest/FakeMasterData.h"

namespace {

TEST(OrderFormSteps, PriceStepsByTickOrByTheTextsOwnDecimals) {
    tagMASTER_INFO tick;
    tick.tickPriceValue = 0.005;
    tick.priceDecimals = 3;
    struct Case {
        const char* text;
        const tagMASTER_INFO* product;
        int delta;
        int maxLength;
        const char* expected;
    } cases[] = {
        {"101.250", &tick, 1, 32767, "101.255"}, {"101.250", &tick, -1, 32767, "101.245"},
        {"101.250", &tick, 0, 32767, "101.255"},  // delta 0 counts as up
        {"0", &tick, -1, 32767, "0.000"},         // no step below zero
        {"-1", &tick, -1, 32767, "-1.000"},      {"", &tick, 1, 32767, "0.005"},
        {"1.5", nullptr, 1, 32767, "1.6"},       {"1.5", nullptr, -1, 32767, "1.4"},
        {"12", nullptr, 1, 32767, "13"},         {"0.99", nullptr, 1, 32767, "1.00"},
        {"99.9", nullptr, 1, 4, "99.9"},   // "100.0" does not fit the edit: unchanged
        {"99.9", nullptr, 1, 5, "100.0"},  // the limit binds only without a product
        {"9.995", &tick, 1, 4, "10.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, StepPriceText(c.text, c.product, c.delta, c.maxLength))
            << c.text << " delta " << c.delta;
    }
}

TEST(OrderFormSteps, QuantityStepsAreClampedAndIndexesChecked) {
    const std::vector<int32_t> plus{10, 1};
    const std::vector<int32_t> times{10, 0};
    struct Case {
        int64_t value;
        int delta, mode, index;
        int32_t expected;
    } cases[] = {
        {95, 1, 0, 0, 105},
        {5, -1, 0, 0, 1},
        {0, -1, 0, 0, 1},
        {-3, 1, 0, 0, 7},
        {99995, 1, 0, 0, 99999},
        {95, 1, -1, 1, 96},  // modes below 0 use the plus values too
        {20000, 1, 1, 0, 99999},
        {7, -1, 1, 0, 1},
        {70, -1, 1, 0, 7},
        {0, -1, 1, 0, 1},
        {70, -1, 1, 1, 70},  // factor 0 steps down to the value itself
        {70, 1, 1, 1, 1},    // 70 x 0
        {70, 1, 2, 0, 70},   // unknown mode: the value clamped
        {0, 1, 2, 0, 1},
        // Indexes outside the list leave the value (a fault when the settings hold fewer
        // buttons than the screen has).
        {70, 1, 0, 2, 70},
        {70, 1, 0, -1, 70},
        {70, 1, 1, 5, 70},
        // Huge texts do not overflow.
        {INT64_MAX, 1, 1, 0, 99999},
        {INT64_MIN, -1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, StepOrderQty(c.value, c.delta, c.mode, c.index, plus, times))
            << c.value << " delta " << c.delta << " mode " << c.mode << " index " << c.index;
    }
    EXPECT_EQ(5, StepOrderQty(5, 1, 0, 0, {}, {}));  // no buttons set: the value unchanged
}

TEST(OrderFormSteps, ScreenChoiceEntries) {
    const auto a = ParseScreenChoice("通常注文:2001");
    ASSERT_TRUE(a);
    EXPECT_EQ("通常注文", a->label);
    EXPECT_EQ(2001, a->value);
    EXPECT_FALSE(ParseScreenChoice("B"));
    const auto twoColons = ParseScreenChoice("C:2002:x");
    ASSERT_TRUE(twoColons);
    EXPECT_EQ("C", twoColons->label);
    EXPECT_EQ(2002, twoColons->value);
    EXPECT_EQ(0, ParseScreenChoice("D:")->value);
    EXPECT_EQ(INT32_MAX, ParseScreenChoice("E:99999999999")->value);
    EXPECT_EQ("20240105", DateCodeText(2024, 1, 5));
}

}  // namespace
