// Entries that all last the same time, with one timer: a restarted key runs its full time again
// and is kept once, ends come in order and never early, keys follow a remap, and no entry, no
// timer.
#include "platform/core/TimeoutQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Message;
using platform::MessageQueue;
using platform::TimeoutQueue;
using Key = TimeoutQueue::Key;

namespace {

constexpr std::uintptr_t kTimerId = 7;

// The start of the 16 ms slot at or after t.
MessageQueue::Clock::time_point ToSlot(MessageQueue::Clock::time_point t) {
    constexpr MessageQueue::Clock::duration kSlot = 16ms;
    const auto count = (t.time_since_epoch() + kSlot - MessageQueue::Clock::duration(1)) / kSlot;
    return MessageQueue::Clock::time_point(count * kSlot);
}

MessageQueue::Clock::time_point AnHourOn(MessageQueue::Clock::time_point t) {
    return t + 1h;
}

class TimeoutQueueTest : public ::testing::Test {
protected:
    TimeoutQueueTest() {
        queue.setLogSink([](std::string_view) {});
        window = queue.createWindow([this](Message& m) {
            if (m.message == platform::kTimerMessage && timeouts)
                timeouts->onTimer(m.wParam);
            return platform::MessageResult{0};
        });
    }

    // Dispatches the queue until pred holds, sleeping until each next deadline; false after 5 s.
    bool PumpUntil(const std::function<bool()>& pred) {
        const auto limit = MessageQueue::Clock::now() + 5s;
        while (!pred()) {
            if (MessageQueue::Clock::now() > limit)
                return false;
            if (const auto next = queue.nextTimerDeadline())
                std::this_thread::sleep_until(std::min(*next, limit));
            else
                std::this_thread::sleep_for(1ms);
            queue.dispatchPending();
        }
        return true;
    }

    void Make(std::chrono::milliseconds duration, TimeoutQueue::DueRounding rounding = nullptr) {
        timeouts = std::make_unique<TimeoutQueue>(
            window, kTimerId, duration, rounding,
            [this](const Key& key) {
                ended.push_back(key);
                endedAt.push_back(MessageQueue::Clock::now());
                if (onEnd)
                    onEnd(key);
            },
            queue);
    }

    MessageQueue queue;
    platform::WindowHandle window = 0;
    std::unique_ptr<TimeoutQueue> timeouts;
    std::vector<Key> ended;
    std::vector<MessageQueue::Clock::time_point> endedAt;
    std::function<void(const Key&)> onEnd;
};

// A key started again while it runs (a cell changed again, a row quoted again) must last its full
// time from the second start, be kept once, and end after the keys started between.
TEST_F(TimeoutQueueTest, RestartedKeyRunsItsFullTimeAgainAndEndsInOrder) {
    Make(60ms);
    const auto firstStart = MessageQueue::Clock::now();
    for (int32_t row = 0; row < 80; ++row)
        timeouts->start({row, 1});
    EXPECT_EQ(queue.timerCount(window), 1u) << "one timer however many entries";
    std::this_thread::sleep_for(20ms);
    const auto restart = MessageQueue::Clock::now();
    timeouts->start({0, 1});
    EXPECT_EQ(timeouts->size(), 80u) << "a restarted key is kept once";
    EXPECT_EQ(timeouts->entries().back().key, (Key{0, 1}));
    EXPECT_GE(timeouts->entries().back().end, restart + 60ms);

    EXPECT_TRUE(timeouts->contains({0, 1}));
    EXPECT_FALSE(timeouts->contains({0, 2}));

    ASSERT_TRUE(PumpUntil([&] { return timeouts->empty(); }));

    ASSERT_EQ(ended.size(), 80u);
    for (int32_t row = 1; row < 80; ++row) {
        EXPECT_EQ(ended[static_cast<std::size_t>(row) - 1], (Key{row, 1}));
        EXPECT_GE(endedAt[static_cast<std::size_t>(row) - 1], firstStart + 60ms);
    }
    EXPECT_EQ(ended.back(), (Key{0, 1}));
    EXPECT_GE(endedAt.back(), restart + 60ms) << "the restarted key ended early";
    EXPECT_EQ(queue.timerCount(window), 0u) << "no entry, no timer";
}

// The timer falls due at the owner's rounding of the earliest end (here the start of a 16 ms
// slot), with the difference as its slack.
TEST_F(TimeoutQueueTest, TimerFallsDueAtTheRoundedEarliestEnd) {
    const TimeoutQueue::DueRounding toSlot = &ToSlot;
    Make(1h, toSlot);
    timeouts->start({3, 4});
    timeouts->start({5, 6});
    const auto schedule = queue.timerSchedule(window, kTimerId);
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->due, toSlot(timeouts->entries().front().end));
    EXPECT_GE(schedule->due, timeouts->entries().front().end);
    EXPECT_EQ(schedule->earlyBy, schedule->due - timeouts->entries().front().end);
    EXPECT_FALSE(timeouts->onTimer(kTimerId + 1)) << "another timer of the window";
    EXPECT_TRUE(timeouts->onTimer(kTimerId));
    EXPECT_TRUE(ended.empty()) << "nothing is due an hour early";
    EXPECT_EQ(timeouts->size(), 2u);
}

// A rounding that moves the timer later gives it as much slack: a pass of early timers (a frame
// painted meanwhile) ends an entry from its end on, and never before it.
TEST_F(TimeoutQueueTest, AnEntryEndsInAPassOfEarlyTimersFromItsEndOn) {
    Make(1h, &AnHourOn);
    timeouts->start({1, 2});
    const auto schedule = queue.timerSchedule(window, kTimerId);
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->earlyBy, 1h);
    EXPECT_EQ(queue.dispatchEarlyTimers(), 0u);
    EXPECT_TRUE(ended.empty()) << "an hour before its end";

    Make(0ms, &AnHourOn);
    timeouts->start({3, 4});
    EXPECT_EQ(queue.dispatchEarlyTimers(), 1u);
    EXPECT_EQ(ended, (std::vector<Key>{{3, 4}}));
    EXPECT_TRUE(timeouts->empty());
    EXPECT_EQ(queue.timerCount(window), 0u);
}

// Rows sorted, inserted above or removed: an entry takes its new key and keeps its end and place;
// one whose row went ends without the end handler, and the last one gone takes the timer.
TEST_F(TimeoutQueueTest, RemapMovesKeysAndDropsEntriesSilently) {
    Make(1h);
    for (const Key& key : {Key{1, 0}, Key{2, 0}, Key{3, 0}, Key{4, 0}})
        timeouts->start(key);
    const auto ends = timeouts->entries();
    timeouts->remap([](const Key& key) -> std::optional<Key> {
        if (key.first == 2)
            return std::nullopt;
        return Key{10 - key.first, key.second};
    });
    ASSERT_EQ(timeouts->size(), 3u);
    const std::vector<std::pair<Key, std::size_t>> expected = {
        {{9, 0}, 0}, {{7, 0}, 2}, {{6, 0}, 3}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(timeouts->entries()[i].key, expected[i].first) << i;
        EXPECT_EQ(timeouts->entries()[i].end, ends[expected[i].second].end) << i;
    }
    EXPECT_FALSE(timeouts->contains({2, 0}));
    EXPECT_EQ(queue.timerCount(window), 1u);
    timeouts->remap([](const Key&) { return std::optional<Key>(); });
    EXPECT_TRUE(timeouts->empty());
    EXPECT_TRUE(ended.empty()) << "a remap ends nothing by time";
    EXPECT_EQ(queue.timerCount(window), 0u);
}

// The end handler runs with the due entries already off, so a key it starts again (a change that
// comes with an end) runs its full time and keeps the timer going.
TEST_F(TimeoutQueueTest, KeyStartedFromTheEndHandlerRunsAgain) {
    Make(20ms);
    int restarts = 0;
    onEnd = [&](const Key& key) {
        EXPECT_FALSE(timeouts->contains(key));
        if (restarts++ == 0)
            timeouts->start(key);
    };
    timeouts->start({1, 1});
    ASSERT_TRUE(PumpUntil([&] { return ended.size() == 2; }));
    EXPECT_GE(endedAt[1] - endedAt[0], 20ms);
    EXPECT_TRUE(timeouts->empty());
    EXPECT_EQ(queue.timerCount(window), 0u);
}

// Clearing and destroying take the timer with them.
TEST_F(TimeoutQueueTest, ClearAndDestructionKillTheTimer) {
    Make(1h);
    timeouts->start({1, 1});
    timeouts->clear();
    EXPECT_TRUE(timeouts->empty());
    EXPECT_EQ(queue.timerCount(window), 0u);
    timeouts->start({1, 1});
    EXPECT_EQ(queue.timerCount(window), 1u);
    timeouts.reset();
    EXPECT_EQ(queue.timerCount(window), 0u);
    EXPECT_TRUE(ended.empty());
}

}  // namespace
