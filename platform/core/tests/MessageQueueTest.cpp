#include "platform/core/MessageQueue.h"

#include <gtest/gtest.h>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kxtest/CpuTime.h"

using namespace std::chrono_literals;
using platform::FilteredLoop;
using platform::LoopEnd;
using platform::Message;
using platform::MessageQueue;
using platform::PostStatus;
using platform::WindowHandle;

namespace {

struct Seen {
    WindowHandle window;
    uint32_t message;
    platform::WParam wParam;
};

// A queue driven by hand, with a window factory that records what each window receives.
class MessageQueueTest : public ::testing::Test {
protected:
    MessageQueueTest() {
        queue.setLogSink([this](std::string_view line) { logLines.emplace_back(line); });
    }

    WindowHandle recordingWindow() {
        return queue.createWindow([this](Message& m) {
            seen.push_back({m.window, m.message, m.wParam});
            return static_cast<platform::MessageResult>(m.wParam * 2);
        });
    }

    MessageQueue queue;
    std::vector<Seen> seen;
    std::vector<std::string> logLines;
};

std::atomic<int> g_freed{0};
void CountFree(platform::WParam, platform::LParam lParam) {
    delete reinterpret_cast<int*>(lParam);
    ++g_freed;
}

TEST_F(MessageQueueTest, PostsKeepOrderAcrossWindowsAndSendRunsAtOnce) {
    const WindowHandle a = recordingWindow();
    const WindowHandle b = recordingWindow();
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    EXPECT_EQ(queue.post(a, 1025, 1, 0), PostStatus::Posted);
    EXPECT_EQ(queue.post(b, 1025, 2, 0), PostStatus::Posted);
    EXPECT_EQ(queue.post(a, 1025, 3, 0), PostStatus::Posted);
    EXPECT_EQ(queue.send(b, 1030, 21, 0), 42);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(queue.dispatchPending(), 3u);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].wParam, 1u);
    EXPECT_EQ(seen[2].window, b);
    EXPECT_EQ(seen[3].wParam, 3u);
}

TEST_F(MessageQueueTest, PostsFromManyThreadsArriveInEachPostersOrder) {
    const WindowHandle w = recordingWindow();
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                queue.post(w, 1000 + t, i, 0);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    while (queue.dispatchPending() != 0) {
    }
    ASSERT_EQ(seen.size(), size_t{kThreads * kEach});
    std::vector<platform::WParam> next(kThreads, 0);
    for (const auto& s : seen) {
        const int t = static_cast<int>(s.message) - 1000;
        EXPECT_EQ(s.wParam, next[t]++) << "poster " << t;
    }
}

// Guards against delivering, or leaking, records whose window is gone. Such a drop is logged
// only at the debug level (KX_DEBUG_QUEUE): a notice posted to a window just closed is no fault.
TEST_F(MessageQueueTest, RecordsForGoneWindowsAreFreedAndLoggedNeverDelivered) {
    g_freed = 0;
    ::unsetenv("KX_DEBUG_QUEUE");
    const WindowHandle gone = recordingWindow();
    queue.post(gone, 1025, 1, reinterpret_cast<platform::LParam>(new int(1)), CountFree);
    EXPECT_TRUE(queue.destroyWindow(gone));
    EXPECT_EQ(queue.post(gone, 1025, 2, reinterpret_cast<platform::LParam>(new int(2)), CountFree),
              PostStatus::InvalidWindow);
    EXPECT_EQ(g_freed, 2);
    EXPECT_TRUE(logLines.empty()) << testing::PrintToString(logLines);

    g_freed = 0;
    ::setenv("KX_DEBUG_QUEUE", "1", 1);
    const WindowHandle w = recordingWindow();
    const WindowHandle other = recordingWindow();
    queue.post(w, 1025, 1, reinterpret_cast<platform::LParam>(new int(1)), CountFree);
    queue.post(other, 1025, 2, 0);
    queue.post(w, 1025, 3, reinterpret_cast<platform::LParam>(new int(3)), CountFree);
    EXPECT_TRUE(queue.destroyWindow(w));
    EXPECT_FALSE(queue.isWindow(w));
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(logLines.size(), 2u);

    EXPECT_EQ(queue.post(w, 1025, 4, reinterpret_cast<platform::LParam>(new int(4)), CountFree),
              PostStatus::InvalidWindow);
    EXPECT_EQ(g_freed, 3);
    EXPECT_EQ(logLines.size(), 3u);
    EXPECT_NE(logLines.back().find("no such window"), std::string::npos) << logLines.back();

    queue.dispatchPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, other);
    EXPECT_NE(recordingWindow(), w) << "handles are never reused";
    EXPECT_EQ(queue.send(w, 1, 1, 0), 0);
    ::unsetenv("KX_DEBUG_QUEUE");
}

TEST_F(MessageQueueTest, DeliveredRecordIsFreedUnlessTheHandlerTakesIt) {
    g_freed = 0;
    int* kept = nullptr;
    const WindowHandle w = queue.createWindow([&](Message& m) {
        EXPECT_EQ(g_freed, 0) << "freed before the handler ran";
        if (m.wParam == 1) {
            kept = reinterpret_cast<int*>(m.lParam);
            m.takeRecord();
        }
        return 0;
    });
    queue.post(w, 1025, 1, reinterpret_cast<platform::LParam>(new int(1)), CountFree);
    queue.post(w, 1025, 2, reinterpret_cast<platform::LParam>(new int(2)), CountFree);
    queue.dispatchPending();
    EXPECT_EQ(g_freed, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, 1);
    delete kept;
}

// Guards the handler exception that unwound through the host event loop and aborted the
// program: every dispatch path ends the one message, frees its record, logs and goes on.
TEST_F(MessageQueueTest, AnExceptionFromAHandlerEndsOnlyThatMessage) {
    g_freed = 0;
    std::vector<uint32_t> reached;
    const WindowHandle w = queue.createWindow([&](Message& m) -> platform::MessageResult {
        reached.push_back(m.message);
        if (m.message == 1 || m.message == platform::kTimerMessage) {
            throw std::runtime_error("bad peer data");
        }
        if (m.message == 2) {
            throw 42;
        }
        return 0;
    });
    queue.post(w, 1, 0, reinterpret_cast<platform::LParam>(new int(1)), CountFree);
    queue.post(w, 2, 0, reinterpret_cast<platform::LParam>(new int(2)), CountFree);
    queue.post(w, 3, 0, 0);
    queue.setTimer(w, 9, 0ms);
    EXPECT_EQ(queue.dispatchPending(), 4u);
    EXPECT_EQ(reached, (std::vector<uint32_t>{1, 2, 3, platform::kTimerMessage}));
    EXPECT_EQ(g_freed, 2);

    queue.post(w, 1, 0, reinterpret_cast<platform::LParam>(new int(3)), CountFree);
    queue.post(w, 3, 0, 0);
    FilteredLoop loop(queue, {w});
    EXPECT_EQ(loop.runUntil([&] { return reached.size() >= 7; }, 5s), LoopEnd::ConditionMet);
    EXPECT_EQ(g_freed, 3);
    queue.killTimer(w, 9);

    int thrown = 0;
    for (const std::string& line : logLines) {
        thrown += line.find("threw") != std::string::npos;
    }
    EXPECT_GE(thrown, 4) << testing::PrintToString(logLines);
    const auto bad = std::find_if(logLines.begin(), logLines.end(), [](const std::string& line) {
        return line.find("bad peer data") != std::string::npos;
    });
    EXPECT_NE(bad, logLines.end()) << "the log names the exception's text";
}

TEST_F(MessageQueueTest, WindowMayDestroyItselfInsideItsHandler) {
    g_freed = 0;
    WindowHandle w = 0;
    int calls = 0;
    w = queue.createWindow([&](Message&) {
        ++calls;
        queue.destroyWindow(w);
        return 0;
    });
    queue.post(w, 1, 0, 0);
    queue.post(w, 2, 0, reinterpret_cast<platform::LParam>(new int(2)), CountFree);
    queue.dispatchPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(MessageQueueTest, TimersFireByWindowAndIdAndDieWithTheirWindow) {
    const WindowHandle w = recordingWindow();
    const WindowHandle other = recordingWindow();
    EXPECT_TRUE(queue.setTimer(w, 7, 0ms));
    EXPECT_TRUE(queue.setTimer(other, 7, 0ms));
    EXPECT_TRUE(queue.setTimer(w, 8, 1h));
    EXPECT_FALSE(queue.setTimer(0x7777777, 1, 0ms));
    queue.post(w, 1025, 99, 0);
    EXPECT_EQ(queue.dispatchPending(), 3u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, 1025u) << "posted records go before timers";
    EXPECT_EQ(seen[1].message, platform::kTimerMessage);
    EXPECT_EQ(seen[1].wParam, 7u);
    EXPECT_EQ(queue.dispatchPending(), 2u) << "a 0 ms timer fires in every pass";

    EXPECT_TRUE(queue.killTimer(w, 7));
    EXPECT_FALSE(queue.killTimer(w, 7));
    EXPECT_TRUE(queue.destroyWindow(other));
    seen.clear();
    EXPECT_EQ(queue.dispatchPending(), 0u);
    ASSERT_TRUE(queue.nextTimerDeadline().has_value());
    EXPECT_GT(*queue.nextTimerDeadline(), MessageQueue::Clock::now() + 59min);
    // A running timer's schedule; none for a killed one or another window's.
    const auto schedule = queue.timerSchedule(w, 8);
    ASSERT_TRUE(schedule.has_value());
    EXPECT_EQ(schedule->interval, 1h);
    EXPECT_EQ(schedule->due, *queue.nextTimerDeadline());
    EXPECT_FALSE(queue.timerSchedule(w, 7).has_value());
    EXPECT_FALSE(queue.timerSchedule(other, 7).has_value());

    // The clock starts before the timer is set: the timer counts from inside setTimer, so a start
    // taken after it would run late by however long the thread was held in between.
    const auto start = MessageQueue::Clock::now();
    EXPECT_TRUE(queue.setTimer(w, 8, 20ms));  // same id: restarted with the new interval
    while (seen.empty() && MessageQueue::Clock::now() - start < 2s) {
        queue.dispatchPending();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_GE(MessageQueue::Clock::now() - start, 20ms);
}

// Timers set for one time point by different owners at different moments fall due together:
// the pass that reaches the time point delivers all of them, none earlier; afterwards each repeats
// at its own interval. A time point already past is due at once.
TEST_F(MessageQueueTest, TimersSetForOneTimePointFallDueInOnePass) {
    const WindowHandle w = recordingWindow();
    const WindowHandle other = recordingWindow();
    const auto due = MessageQueue::Clock::now() + 30ms;
    EXPECT_TRUE(queue.setTimerAt(w, 1, due, 1h));
    std::this_thread::sleep_for(3ms);  // the second owner sets its timer later
    EXPECT_TRUE(queue.setTimerAt(other, 2, due, 2h));
    EXPECT_FALSE(queue.setTimerAt(0x7777777, 1, due, 1h));
    EXPECT_EQ(queue.nextTimerDeadline(), due);
    const auto schedule = queue.timerSchedule(other, 2);
    ASSERT_TRUE(schedule.has_value());
    EXPECT_EQ(schedule->due, due);
    EXPECT_EQ(schedule->interval, 2h);
    std::size_t delivered = 0;
    while (delivered == 0 && MessageQueue::Clock::now() < due + 2s) {
        delivered = queue.dispatchPending();
        if (delivered == 0) {
            EXPECT_LT(MessageQueue::Clock::now(), due + 1s);
            std::this_thread::sleep_until(std::min(due, MessageQueue::Clock::now() + 1ms));
        }
    }
    EXPECT_GE(MessageQueue::Clock::now(), due);
    EXPECT_EQ(delivered, 2u) << "both in the pass that reached the time point";
    ASSERT_TRUE(queue.nextTimerDeadline().has_value());
    EXPECT_GT(*queue.nextTimerDeadline(), MessageQueue::Clock::now() + 59min) << "then hourly";

    seen.clear();
    EXPECT_TRUE(queue.setTimerAt(w, 3, MessageQueue::Clock::now() - 1s, 1h));
    EXPECT_EQ(queue.dispatchPending(), 1u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 3u);
}

// Timers with slack: a pass of early timers takes those whose slack has begun and those that are
// due, in the order they fall due, and sets each again an interval from the pass with its slack;
// a timer pass of dispatchPending still waits for the due time, and a timer without slack, or set
// again without it, never comes early.
TEST_F(MessageQueueTest, APassOfEarlyTimersTakesThoseWhoseSlackHasBegun) {
    const WindowHandle w = recordingWindow();
    const auto now = MessageQueue::Clock::now();
    EXPECT_TRUE(queue.setTimerAt(w, 1, now + 1h, 2h, 1h + 1min));  // in its slack
    EXPECT_TRUE(queue.setTimerAt(w, 2, now + 30min, 2h, 1h));      // too, and due sooner
    EXPECT_TRUE(queue.setTimerAt(w, 3, now + 1h, 2h, 30min));      // its slack begins later
    EXPECT_TRUE(queue.setTimerAt(w, 4, now + 1min, 2h));           // no slack
    EXPECT_TRUE(queue.setTimerAt(w, 5, now + 1h, 2h, 1h + 1min));
    EXPECT_TRUE(queue.setTimerAt(w, 5, now + 1h, 2h));  // set again without its slack
    ASSERT_TRUE(queue.timerSchedule(w, 1));
    EXPECT_EQ(queue.timerSchedule(w, 1)->earlyBy, 1h + 1min);
    EXPECT_EQ(queue.timerSchedule(w, 5)->earlyBy, MessageQueue::Clock::duration::zero());
    EXPECT_EQ(queue.dispatchPending(), 0u) << "none is due";
    EXPECT_EQ(queue.dispatchEarlyTimers(), 2u);
    const auto after = MessageQueue::Clock::now();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].wParam, 2u);
    EXPECT_EQ(seen[1].wParam, 1u);
    const auto next = queue.timerSchedule(w, 1);
    ASSERT_TRUE(next);
    EXPECT_GE(next->due, now + 2h);
    EXPECT_LE(next->due, after + 2h);
    EXPECT_EQ(next->earlyBy, 1h + 1min);
    EXPECT_EQ(queue.dispatchEarlyTimers(), 0u) << "their next runs are not early yet";
    EXPECT_EQ(queue.nextTimerDeadline(), now + 1min);

    seen.clear();
    EXPECT_TRUE(queue.setTimerAt(w, 4, MessageQueue::Clock::now() - 1s, 2h));
    EXPECT_EQ(queue.dispatchEarlyTimers(), 1u) << "a due timer comes in the pass too";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 4u);
}

// Many live timers: due ones fire in deadline order, a restart or kill takes a timer out of its
// old place, and setting one costs no scan of the others (a scan per call made thousands of
// timers cost seconds). The timers are set in the order of their deadlines, so a test thread
// that a busy machine delays between two calls only moves the later deadlines further out and
// the expected order stands; the restart moves the first timer from the front to the back. The
// cost is a scaling ratio of processor time, best of five rounds: four times the timers cost
// about five times as much with a search per call (up to 9 on a loaded machine, whose other
// programs keep the caches cold), sixteen times or more with a scan (measured: 28 to 40, also in
// the sanitizer build).
TEST_F(MessageQueueTest, ManyTimersKeepDeadlineOrderAndCostNoScanPerCall) {
    const WindowHandle w = recordingWindow();
    const WindowHandle other = recordingWindow();
    struct Case {
        WindowHandle window;
        std::uintptr_t id;
        std::chrono::milliseconds interval;
    };
    const Case cases[] = {{w, 1, 5ms}, {w, 2, 10ms}, {other, 3, 20ms}, {w, 4, 40ms}, {w, 5, 1h}};
    for (const Case& c : cases) {
        ASSERT_TRUE(queue.setTimer(c.window, c.id, c.interval));
    }
    EXPECT_TRUE(queue.setTimer(w, 1, 60ms)) << "restarted: now the last of the short ones";
    EXPECT_TRUE(queue.killTimer(w, 4));
    EXPECT_EQ(queue.timerCount(w), 3u);
    EXPECT_EQ(queue.timerCount(other), 1u);
    std::vector<platform::WParam> order;  // each timer at its first tick
    const auto start = MessageQueue::Clock::now();
    while (order.size() < 3 && MessageQueue::Clock::now() - start < 10s) {
        queue.dispatchPending();
        for (const Seen& s : seen) {
            if (std::find(order.begin(), order.end(), s.wParam) == order.end()) {
                order.push_back(s.wParam);
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(order, (std::vector<platform::WParam>{2, 3, 1}));
    EXPECT_TRUE(queue.destroyWindow(other));
    EXPECT_EQ(queue.timerCount(other), 0u);
    EXPECT_EQ(queue.timerCount(w), 3u) << "another window's timers stay";

    // Sets n timers, restarts each, kills every other one, then kills the rest.
    std::uintptr_t firstId = 100;
    const auto setRestartKill = [&](int n) {
        const std::uintptr_t end = firstId + static_cast<std::uintptr_t>(n);
        for (std::uintptr_t id = firstId; id < end; ++id) {
            queue.setTimer(w, id, std::chrono::minutes(10) + std::chrono::milliseconds(id));
        }
        for (std::uintptr_t id = firstId; id < end; ++id) {
            queue.setTimer(w, id, std::chrono::minutes(20));
        }
        for (std::uintptr_t id = firstId; id < end; id += 2) {
            queue.killTimer(w, id);
        }
        EXPECT_EQ(queue.timerCount(w), 3u + static_cast<std::size_t>(n) / 2);
        ASSERT_TRUE(queue.nextTimerDeadline().has_value());
        EXPECT_LT(*queue.nextTimerDeadline(), MessageQueue::Clock::now() + 1min)
            << "the short timers still repeat";
        for (std::uintptr_t id = firstId + 1; id < end; id += 2) {
            queue.killTimer(w, id);
        }
        firstId = end;
    };
    const kxtest::ScalingCost cost = kxtest::MeasureScaling(5000, 5, setRestartKill);
    EXPECT_LT(cost.ratio(), 12.0) << "5,000 timers: " << cost.atN.count() / 1000
                                  << " us of processor time, 20,000 timers: "
                                  << cost.at4N.count() / 1000 << " us";
}

// A long run of sets, restarts and kills over a few windows whose ids collide, checked after
// every step against a plain model: each timer's schedule, the count per window, the next
// deadline, and at the end the delivery order of every timer due at once (by due time, then by
// when it was set). Guards the timer bookkeeping's moves: a deadline left in its old place, a
// timer lost when another is killed beside it, equal due times delivered out of order.
TEST_F(MessageQueueTest, TimerBookkeepingMatchesAModelThroughSetsRestartsAndKills) {
    const WindowHandle windows[] = {recordingWindow(), recordingWindow(), recordingWindow()};
    struct Expected {
        MessageQueue::Clock::time_point due;
        long order;
        std::chrono::milliseconds interval;
    };
    std::map<std::pair<WindowHandle, std::uintptr_t>, Expected> model;
    // Every timer is due an hour ago (at one of a few time points), so the final pass delivers
    // each once; nothing is dispatched before that.
    const auto base = MessageQueue::Clock::now() - 1h;
    unsigned seed = 12345;
    const auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const auto check = [&](int step) {
        for (const auto& [key, timer] : model) {
            const auto schedule = queue.timerSchedule(key.first, key.second);
            ASSERT_TRUE(schedule.has_value()) << "step " << step << ", id " << key.second;
            EXPECT_EQ(schedule->due, timer.due) << "step " << step << ", id " << key.second;
            EXPECT_EQ(schedule->interval, timer.interval) << "step " << step;
        }
        for (const WindowHandle w : windows) {
            const auto mine = std::count_if(model.begin(), model.end(),
                                            [w](const auto& t) { return t.first.first == w; });
            EXPECT_EQ(queue.timerCount(w), static_cast<std::size_t>(mine)) << "step " << step;
        }
        std::optional<MessageQueue::Clock::time_point> first;
        for (const auto& [key, timer] : model) {
            first = first ? std::min(*first, timer.due) : timer.due;
        }
        EXPECT_EQ(queue.nextTimerDeadline(), first) << "step " << step;
    };
    long order = 0;
    for (int step = 0; step < 3000; ++step) {
        const WindowHandle w = windows[next(3)];
        const std::uintptr_t id = next(40);
        if (next(4) == 0) {
            EXPECT_EQ(queue.killTimer(w, id), model.erase({w, id}) == 1) << "step " << step;
        } else {
            const auto due = base + std::chrono::milliseconds(next(6));
            const auto interval = std::chrono::hours(1 + next(3));
            ASSERT_TRUE(queue.setTimerAt(w, id, due, interval));
            model[{w, id}] = {due, order++, interval};
        }
        if (step % 7 == 0) {
            check(step);
        }
    }
    check(3000);
    EXPECT_TRUE(queue.destroyWindow(windows[1]));
    std::erase_if(model, [&](const auto& t) { return t.first.first == windows[1]; });
    check(3001);

    std::vector<std::pair<std::pair<MessageQueue::Clock::time_point, long>, Seen>> expected;
    for (const auto& [key, timer] : model) {
        expected.push_back(
            {{timer.due, timer.order}, Seen{key.first, platform::kTimerMessage, key.second}});
    }
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(queue.dispatchPending(), expected.size());
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].window, expected[i].second.window) << "delivery " << i;
        EXPECT_EQ(seen[i].wParam, expected[i].second.wParam) << "delivery " << i;
    }
    // Each runs again an interval after this pass, no sooner.
    EXPECT_GT(*queue.nextTimerDeadline(), MessageQueue::Clock::now() + 59min);
}

TEST_F(MessageQueueTest, FilteredLoopDispatchesOnlyItsWindowsAndKeepsTheRestInOrder) {
    const WindowHandle mine = recordingWindow();
    const WindowHandle other = recordingWindow();
    queue.post(other, 1, 1, 0);
    queue.post(mine, 2, 2, 0);
    queue.post(other, 3, 3, 0);
    queue.setTimer(other, 1, 0ms);
    std::thread late([&] {
        std::this_thread::sleep_for(30ms);
        queue.post(mine, 4, 4, 0);
    });
    FilteredLoop loop(queue, {mine});
    const auto end = loop.runUntil([&] { return seen.size() == 2; }, 5s);
    late.join();
    EXPECT_EQ(end, LoopEnd::ConditionMet);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, 2u);
    EXPECT_EQ(seen[1].message, 4u);
    queue.killTimer(other, 1);
    queue.dispatchPending();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].message, 1u);
    EXPECT_EQ(seen[3].message, 3u);
}

TEST_F(MessageQueueTest, FilteredLoopRunsItsTimersEndsOnTimeLimitAndRefusesReentry) {
    int ticks = 0;
    FilteredLoop* loopPtr = nullptr;
    LoopEnd inner = LoopEnd::ConditionMet;
    const WindowHandle w = queue.createWindow([&](Message& m) {
        if (m.message == platform::kTimerMessage && ++ticks == 1) {
            inner = loopPtr->runUntil([] { return true; });
        }
        return 0;
    });
    queue.setTimer(w, 5, 5ms);
    FilteredLoop loop(queue, {w});
    loopPtr = &loop;
    EXPECT_EQ(loop.runUntil([&] { return ticks >= 3; }, 5s), LoopEnd::ConditionMet);
    EXPECT_EQ(inner, LoopEnd::Refused);
    queue.killTimer(w, 5);

    const auto start = MessageQueue::Clock::now();
    EXPECT_EQ(loop.runUntil([] { return false; }, 40ms), LoopEnd::TimedOut);
    const auto took = MessageQueue::Clock::now() - start;
    EXPECT_GE(took, 40ms);
    EXPECT_LT(took, 2s);
    EXPECT_FALSE(loop.isRunning());
}

// Guards the fault where a loop delivered records before anything else and looked at its timers
// and time limit only when no record waited: a flood starved both.
TEST_F(MessageQueueTest, FilteredLoopKeepsItsTimersAndTimeLimitDuringAFlood) {
    int records = 0;
    int ticks = 0;
    WindowHandle w = 0;
    w = queue.createWindow([&](Message& m) {
        if (m.message == platform::kTimerMessage) {
            ++ticks;
        } else {
            ++records;
            queue.post(w, 1025, 0, 0);  // every record brings the next one
        }
        return 0;
    });
    queue.post(w, 1025, 0, 0);
    queue.setTimer(w, 9, 10ms);
    FilteredLoop loop(queue, {w});
    int idleCalls = 0;
    loop.setIdleHook([&] { ++idleCalls; }, 10ms);

    // The flood never ends, so the timer and the idle hook can only have run during it. Waiting
    // for them (not counting them in a fixed time) holds however long a busy machine keeps this
    // thread from a processor.
    EXPECT_EQ(loop.runUntil([&] { return ticks >= 2 && idleCalls >= 2; }, 20s),
              LoopEnd::ConditionMet)
        << "ticks " << ticks << ", idle calls " << idleCalls << " during the flood";
    EXPECT_GT(records, 100);

    const auto start = MessageQueue::Clock::now();
    EXPECT_EQ(loop.runUntil([] { return false; }, 100ms), LoopEnd::TimedOut);
    const auto took = MessageQueue::Clock::now() - start;
    EXPECT_LT(took, 1s) << "the time limit was kept during the flood";
    queue.destroyWindow(w);
}

// Another thread answers each record the loop hands it with a post of its own, several in a
// row, as a transfer's worker posts its events: every post reaches the waiting loop at once
// (a post that found the loop asleep and did not wake it would leave it waiting for its next
// look, a 50 ms slice, and the 100 rounds would take 5 s).
TEST_F(MessageQueueTest, PostsFromAnotherThreadWakeAWaitingLoopEachTime) {
    constexpr int kRounds = 100;
    std::mutex mutex;
    std::condition_variable asked;
    int questions = 0;
    int answers = 0;
    const WindowHandle w = queue.createWindow([&](Message& m) {
        if (m.message == 3)
            ++answers;
        return platform::MessageResult{0};
    });
    std::thread peer([&] {
        for (int round = 1; round <= kRounds; ++round) {
            std::unique_lock lock(mutex);
            if (!asked.wait_for(lock, 10s, [&] { return questions >= round; }))
                return;
            lock.unlock();
            queue.post(w, 1, 0, 0);
            queue.post(w, 2, 0, 0);
            queue.post(w, 3, 0, 0);
        }
    });
    FilteredLoop loop(queue, {w});
    const auto start = std::chrono::steady_clock::now();
    for (int round = 1; round <= kRounds; ++round) {
        {
            std::lock_guard lock(mutex);
            questions = round;
        }
        asked.notify_one();
        if (loop.runUntil([&] { return answers >= round; }, 10s) != LoopEnd::ConditionMet) {
            ADD_FAILURE() << "round " << round << " never answered";
            break;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    {
        // A peer still waiting for a question that will not come ends at once.
        std::lock_guard lock(mutex);
        questions = kRounds;
    }
    asked.notify_one();
    peer.join();
    EXPECT_LT(took, 2500ms) << kRounds << " rounds of posts from another thread";
    queue.destroyWindow(w);
}

TEST_F(MessageQueueTest, FilteredLoopRunsItsIdleHookWhileItWaits) {
    const WindowHandle w = recordingWindow();
    FilteredLoop loop(queue, {w});
    int idleCalls = 0;
    loop.setIdleHook([&] { ++idleCalls; }, 10ms);
    EXPECT_EQ(loop.runUntil([&] { return idleCalls >= 5; }, 5s), LoopEnd::ConditionMet);
    EXPECT_TRUE(seen.empty());
}

// A synchronous request's loop knows nothing of the progress dialog: the queue's hook must
// reach it, and a loop's own hook takes its place.
TEST_F(MessageQueueTest, FilteredLoopsRunTheQueuesIdleHookUnlessTheyHaveTheirOwn) {
    const WindowHandle w = recordingWindow();
    int queueCalls = 0;
    queue.setLoopIdleHook([&] { ++queueCalls; }, 10ms);
    FilteredLoop plain(queue, {w});
    EXPECT_EQ(plain.runUntil([&] { return queueCalls >= 3; }, 5s), LoopEnd::ConditionMet);

    FilteredLoop own(queue, {w});
    int ownCalls = 0;
    own.setIdleHook([&] { ++ownCalls; }, 10ms);
    const int before = queueCalls;
    EXPECT_EQ(own.runUntil([&] { return ownCalls >= 3; }, 5s), LoopEnd::ConditionMet);
    EXPECT_EQ(queueCalls, before);

    queue.setLoopIdleHook(nullptr);
    FilteredLoop after(queue, {w});
    EXPECT_EQ(after.runUntil([] { return false; }, 60ms), LoopEnd::TimedOut);
    EXPECT_EQ(queueCalls, before);
}

TEST_F(MessageQueueTest, CallsFromOtherThreadsThatNeedTheUiThreadAreRefused) {
    const WindowHandle w = recordingWindow();
    std::thread([&] {
        EXPECT_EQ(queue.createWindow([](Message&) { return 0; }), 0u);
        EXPECT_EQ(queue.send(w, 1, 1, 0), 0);
        EXPECT_FALSE(queue.setTimer(w, 1, 0ms));
        EXPECT_FALSE(queue.destroyWindow(w));
        EXPECT_TRUE(queue.isWindow(w));
        EXPECT_EQ(queue.post(w, 1, 1, 0), PostStatus::Posted);
    }).join();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(queue.dispatchPending(), 1u);
}

TEST(MessageQueueTeardown, QueueDestructorFreesWhatIsLeft) {
    g_freed = 0;
    {
        MessageQueue queue;
        const WindowHandle w = queue.createWindow([](Message&) { return 0; });
        queue.post(w, 1, 0, reinterpret_cast<platform::LParam>(new int(1)), CountFree);
    }
    EXPECT_EQ(g_freed, 1);
}

}  // namespace
