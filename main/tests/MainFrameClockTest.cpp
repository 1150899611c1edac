/*
 * Checks the server clock from its arithmetic up to its real timer. Plain tests cover adding
 * seconds to a date and reading the gateway's time stamp. The fixture then drives a clock from a
 * millisecond counter that the test moves by hand, calling OnTick itself and looking at two
 * outputs: the master manager's server time and the text sent to the sink. Both stay untouched
 * until SetShown(true), and the text is sent only when the minute changes. The last test lets the
 * real timer do the ticking.
 */
#include <gtest/gtest.h>

#include "KXBizManager/master/CMasterManager.h"
#include "MainFrameTestSupport.h"
#include "frame/ServerClock.h"
#include "kxtest/TestApp.h"
#include "platform/core/QtMessagePump.h"

namespace {

struct ClockFields {
    int y, mo, d, h, mi, s;
};

CKXDateTime Make(const ClockFields& f) {
    return CKXDateTime(f.y, f.mo, f.d, f.h, f.mi, f.s);
}

TEST(ServerClockTest, SecondsAddAcrossDaysMonthsYearsAndLeapDays) {
    struct Case {
        ClockFields from;
        int64_t seconds;
        ClockFields to;
    };
    // The last row crosses two year ends: 365 days lead from 14 December 2026 to 14 December 2027,
    // 35 more to 18 January 2028, and 61 seconds make 09:01:01.
    const Case cases[] = {
        {{2024, 2, 28, 23, 59, 59}, 1, {2024, 2, 29, 0, 0, 0}},
        {{2023, 2, 28, 23, 59, 59}, 1, {2023, 3, 1, 0, 0, 0}},
        {{1999, 12, 31, 23, 59, 59}, 1, {2000, 1, 1, 0, 0, 0}},
        {{1900, 2, 28, 23, 59, 30}, 45, {1900, 3, 1, 0, 0, 15}},  // 1900 has no 29 February
        {{1899, 12, 30, 0, 0, 0}, -1, {1899, 12, 29, 23, 59, 59}},
        {{2024, 3, 1, 0, 0, 0}, -86400, {2024, 2, 29, 0, 0, 0}},
        {{2026, 12, 14, 9, 0, 0}, 86400 * 400 + 61, {2028, 1, 18, 9, 1, 1}},
    };
    for (const Case& c : cases) {
        const CKXDateTime result = AddSeconds(Make(c.from), c.seconds);
        EXPECT_TRUE(result == Make(c.to))
            << c.from.y << "-" << c.from.mo << "-" << c.from.d << " + " << c.seconds;
    }
    // A sum past the year 9999 gives an invalid time rather than a wrapped one, and an invalid
    // start stays invalid.
    EXPECT_FALSE(AddSeconds(CKXDateTime(9999, 12, 31, 23, 59, 59), 1).IsValid());
    EXPECT_FALSE(AddSeconds(CKXDateTime(), 1).IsValid());
}

TEST(ServerClockTest, ResponseDateTimeReadsFourteenDigitsOfARealMoment) {
    // The gateway's stamps carry milliseconds after the seconds: only the first 14 count.
    for (const char* good : {"20240229120304", "20240229120304123", "202402291203045"})
        EXPECT_TRUE(ParseResponseDateTime(good) == CKXDateTime(2024, 2, 29, 12, 3, 4)) << good;
    // Among these are 13 digits, 29 February in a common year with and without milliseconds, month
    // 13, hour 24 with minute 60, and a leading blank.
    for (const char* bad :
         {"", "2024022912030", "20230229120304", "20230229120304000", "20241301000000",
          "20240101246000", "2024-1-01000000", " 2024010100000"})
        EXPECT_FALSE(ParseResponseDateTime(bad).IsValid()) << bad;
}

class ServerClockTicks : public ::testing::Test {
protected:
    void SetUp() override { shelltest::UseShellInstall(); }
    void TearDown() override { DestroyMasterManager(); }

    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};

    uint64_t now = 1'000'000;
    // The lambda reads the member on each call, so adding to now is all it takes to move the
    // clock.
    CServerClock clock{[this] { return now; }};
    std::vector<std::string> shown;
};

TEST_F(ServerClockTicks, TimeComesFromTheElapsedSecondsAndThePaneChangesWithTheMinute) {
    // An empty time is refused, and the same clock can still be started afterwards.
    EXPECT_FALSE(clock.Start(""));
    ASSERT_TRUE(clock.Start("20240229235958"));
    clock.SetTextSink([this](const std::string& text) { shown.push_back(text); });

    // Before the set-up the ticks write neither the master manager nor the pane.
    now += 1000;
    clock.OnTick();
    EXPECT_TRUE(MasterManager()->GetServerTime() == CKXDateTime(2024, 2, 29, 23, 59, 58));
    clock.SetShown(true);

    // 1000 + 999 ms make one whole second since the start. Time is counted from the start and not
    // by ticks, so the fraction is cut off.
    now += 999;  // 1.999 s after the start: still second 59
    clock.OnTick();
    EXPECT_TRUE(MasterManager()->GetServerTime() == CKXDateTime(2024, 2, 29, 23, 59, 59));
    EXPECT_TRUE(shown.empty());

    now += 1;  // a new minute (and day and month)
    clock.OnTick();
    EXPECT_TRUE(MasterManager()->GetServerTime() == CKXDateTime(2024, 3, 1, 0, 0, 0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], MasterManager()->GetServerTimeString());

    // 32 seconds after the start it is 00:00:30, still the same minute, so no new text is sent.
    now += 30'000;
    clock.OnTick();
    EXPECT_EQ(shown.size(), 1u);

    // Ticks that came late skip second 0; the pane still follows the new minute.
    now += 31'500;  // 00:01:01.5
    // 63.5 seconds have passed since 23:59:58, which gives 00:01:01.
    clock.OnTick();
    EXPECT_TRUE(MasterManager()->GetServerTime() == CKXDateTime(2024, 3, 1, 0, 1, 1));
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(ServerClockTicks, AnUnreadableTimeStartsAnInvalidClock) {
    // Start accepts a time that is not empty but cannot be read; the clock then stays invalid and
    // its ticks send no text.
    ASSERT_TRUE(clock.Start("2024xx29235958"));
    clock.SetShown(true);
    clock.SetTextSink([this](const std::string& text) { shown.push_back(text); });
    now += 60'000;
    clock.OnTick();
    EXPECT_FALSE(clock.Now().IsValid());
    EXPECT_TRUE(shown.empty());
}

// The real timer runs on the UI thread and keeps time with the monotonic clock.
TEST(ServerClockTest, PreciseTimerTicksOnTheUiThread) {
    shelltest::UseShellInstall();
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::QtMessagePump pump;
    CServerClock clock;
    ASSERT_TRUE(clock.Start("20261214235958"));
    clock.SetShown(true);
    std::vector<std::string> shown;
    clock.SetTextSink([&](const std::string& text) { shown.push_back(text); });
    // The start lies two seconds before midnight, so the first text is due after about two
    // seconds; ten are allowed.
    EXPECT_TRUE(kxtest::PumpUntil([&] { return !shown.empty(); }, 10000));
    EXPECT_TRUE(MasterManager()->GetServerTime().GetDay() == 15);
    // This test has no fixture to do it, so it removes the master manager itself.
    DestroyMasterManager();
}

}  // namespace
