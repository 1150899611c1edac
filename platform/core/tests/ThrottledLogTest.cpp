// The log of lines another process can cause: a few lines an interval, the rest counted and
// reported in one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ThrottledLog.h"

namespace {

using namespace std::chrono_literals;

// Guards against a peer growing the log without bound: of 25 lines in one second 10 are written;
// the next second's first line is preceded by the count of the 15 dropped, and what is still
// counted when the log ends is reported then.
TEST(ThrottledLogTest, WritesAFewLinesAnIntervalAndCountsTheRest) {
    std::vector<std::string> written;
    platform::ThrottledLog::Clock::time_point now{};
    {
        platform::ThrottledLog log("[test] ", 10, 1s);
        log.setSink([&](std::string_view line) { written.emplace_back(line); });
        log.setClock([&] { return now; });
        for (int i = 0; i < 25; ++i) {
            now += 10ms;
            EXPECT_EQ(i < 10, log.line("line " + std::to_string(i)));
        }
        ASSERT_EQ(10u, written.size());
        EXPECT_EQ("line 9", written.back());
        EXPECT_EQ(15u, log.unlogged());

        now += 1s;
        EXPECT_TRUE(log.line("next"));
        ASSERT_EQ(12u, written.size());
        EXPECT_EQ("15 more lines not logged (26 in all)", written[10]);
        EXPECT_EQ("next", written[11]);

        for (int i = 0; i < 12; ++i)
            log.line("again");
        EXPECT_EQ(3u, log.unlogged());
    }
    ASSERT_EQ(22u, written.size());
    EXPECT_EQ("3 more lines not logged (38 in all)", written.back()) << "reported when it ends";
}

}  // namespace
