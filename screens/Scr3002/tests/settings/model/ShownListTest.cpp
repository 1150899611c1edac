// The shown list's lookups and a series deleted on the chart window.

#include <gtest/gtest.h>

#include "Scr3002/settings/ShownList.h"

namespace {

using namespace scr3002;

TEST(ShownList, FirstEntryOfAKindIsFoundAndRemoved) {
    std::vector<int32_t> shown = {0, 28, 33, 28};
    EXPECT_EQ(1, FindJipyo(shown, 28));
    EXPECT_EQ(-1, FindJipyo(shown, 13));
    EXPECT_FALSE(IsJipyoInList(shown, 13));
    RemoveJipyo(shown, 28);
    EXPECT_EQ((std::vector<int32_t>{0, 33, 28}), shown);
    RemoveJipyo(shown, 13);
    EXPECT_EQ((std::vector<int32_t>{0, 33, 28}), shown);
}

// A deleted average clears the first line of its family with that period; a whole series leaves
// the shown list.
TEST(ShownList, DeletedSeriesOnTheChart) {
    struct Case {
        int32_t kind;
        int64_t detail;
        std::vector<int32_t> shown;      // after
        std::array<int32_t, 12> maUsed;  // after
        std::array<int32_t, 12> emaUsed;
    };
    // Price lines 5, 25, 25, 75, 100, 200; volume lines 5, 25, 25, ...; exponential 5, 25, 25.
    const std::array<int32_t, 12> all = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Case cases[] = {
        {28, -1, {0, 2, 1}, all, all},
        {13, -1, {0, 2, 1, 28}, all, all},
        {70, 25, {0, 2, 1, 28}, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, all},
        {70, 200, {0, 2, 1, 28}, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}, all},
        {71, 25, {0, 2, 1, 28}, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}, all},
        {73, 5, {0, 2, 1, 28}, all, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {70, 33, {0, 2, 1, 28}, all, all},
        {28, 14, {0, 2, 1, 28}, all, all},
    };
    for (const Case& c : cases) {
        ChartSettings settings;
        settings.ma.used = all;
        settings.ema.used = all;
        settings.ma.period = {5, 25, 25, 75, 100, 200, 5, 25, 25, 75, 100, 200};
        settings.ema.period = {5, 25, 25, 75, 100, 200, 0, 0, 0, 0, 0, 0};
        std::vector<int32_t> shown = {0, 2, 1, 28};
        OnJipyoDeleted(c.kind, c.detail, shown, settings);
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.detail);
        EXPECT_EQ(c.shown, shown);
        EXPECT_EQ(c.maUsed, settings.ma.used);
        EXPECT_EQ(c.emaUsed, settings.ema.used);
    }
}

}  // namespace
