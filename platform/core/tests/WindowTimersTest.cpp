// One timer owner per window: fixed ids, allocated ids that skip running ones and wrap, and
// every timer killed with the owner.
#include "platform/core/WindowTimers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using platform::Message;
using platform::MessageQueue;
using platform::WindowTimers;

namespace {

// Each test gets its own queue and a window whose handler records the id of every timer message in
// fired. Tests use 1h for timers that must stay running and 0ms for ones due at the next dispatch.
class WindowTimersTest : public ::testing::Test {
protected:
    WindowTimersTest() {
        queue.setLogSink([](std::string_view) {});
        window = queue.createWindow([this](Message& m) {
            if (m.message == platform::kTimerMessage)
                fired.push_back(m.wParam);
            return platform::MessageResult{0};
        });
    }
    MessageQueue queue;
    platform::WindowHandle window = 0;
    std::vector<platform::WParam> fired;
};

TEST_F(WindowTimersTest, AllocatedIdsSkipRunningOnesAndWrapWithinTheRange) {
    // Both ends of the range count, so 100 to 102 gives three ids.
    WindowTimers timers(window, 100, 102, queue);
    EXPECT_EQ(timers.startNew(1h), 100u);
    EXPECT_EQ(timers.startNew(1h), 101u);
    EXPECT_TRUE(timers.kill(100));
    // Id 100 is free again, but the search goes on from the last id given out (101), so 102 comes
    // first.
    EXPECT_EQ(timers.startNew(1h), 102u);
    EXPECT_EQ(timers.startNew(1h), 100u) << "wraps to the first id, which is free again";
    EXPECT_EQ(timers.startNew(1h), 0u) << "every id of the range is running";
    EXPECT_TRUE(timers.kill(101));
    EXPECT_EQ(timers.startNew(1h), 101u);
    EXPECT_FALSE(timers.kill(7));
}

TEST_F(WindowTimersTest, FixedIdsStayOutOfTheAllocatedRange) {
    WindowTimers timers(window, 100, 200, queue);
    EXPECT_TRUE(timers.start(5, 0ms));
    // The second start replaces the first: one timer is counted below, and one dispatch delivers a
    // single message.
    EXPECT_TRUE(timers.start(5, 0ms)) << "restarting a fixed id";
    // 150 lies within 100 to 200, which startNew hands out, so a fixed start there is refused.
    EXPECT_FALSE(timers.start(150, 0ms));
    EXPECT_EQ(timers.runningCount(), 1u);
    queue.dispatchPending();
    EXPECT_EQ(fired, std::vector<platform::WParam>{5});

    // A fixed id first due at a time point of its own, then every interval.
    const auto due = MessageQueue::Clock::now() + 1h;
    EXPECT_TRUE(timers.startAt(6, due, 1s));
    EXPECT_FALSE(timers.startAt(150, due, 1s));
    EXPECT_TRUE(timers.isRunning(6));
    ASSERT_TRUE(queue.timerSchedule(window, 6));
    EXPECT_EQ(due, queue.timerSchedule(window, 6)->due);
    EXPECT_EQ(1s, queue.timerSchedule(window, 6)->interval);
    EXPECT_TRUE(timers.kill(6));
    EXPECT_FALSE(queue.timerSchedule(window, 6));
}

TEST_F(WindowTimersTest, TheOwnerKillsItsTimersAndAGoneWindowStartsNone) {
    {
        WindowTimers timers(window, 100, 200, queue);
        timers.start(5, 0ms);
        timers.startNew(0ms);
    }
    // Both timers were already due, so zero dispatched means they were killed with their owner,
    // not merely still waiting.
    EXPECT_EQ(queue.dispatchPending(), 0u);
    EXPECT_FALSE(queue.nextTimerDeadline().has_value());

    WindowTimers timers(window, 100, 200, queue);
    // The owner outlives its window here; starts then fail with false or id 0, and nothing is
    // counted as running.
    queue.destroyWindow(window);
    EXPECT_FALSE(timers.start(5, 0ms));
    EXPECT_EQ(timers.startNew(0ms), 0u);
    EXPECT_EQ(timers.runningCount(), 0u);
}

}  // namespace
