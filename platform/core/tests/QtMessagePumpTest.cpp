#include "platform/core/QtMessagePump.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <thread>

#include "CoreAppArguments.h"
#include "platform/core/MessageWindow.h"

using namespace std::chrono_literals;

namespace {

TEST(QtMessagePump, QtLoopDeliversWorkerPostsAndTimersOnTheUiThread) {
    QCoreApplication app(coretest::g_argc, coretest::g_argv);
    platform::QtMessagePump pump;
    const auto uiThread = std::this_thread::get_id();
    int records = 0;
    int ticks = 0;
    bool offThread = false;
    platform::MessageWindow window([&](platform::Message& m) {
        offThread |= std::this_thread::get_id() != uiThread;
        if (m.message == platform::kTimerMessage) {
            ++ticks;
            if (m.wParam == 2) {
                platform::KillWindowTimer(m.window, 2);
            }
        } else {
            records += *reinterpret_cast<int*>(m.lParam);
        }
        return 0;
    });
    std::thread worker([h = window.handle()] {
        for (int i = 0; i < 1000; ++i) {
            platform::PostOwnedRecord(h, platform::kUserMessage + 1, 0, std::make_unique<int>(1));
        }
    });
    ASSERT_TRUE(platform::SetWindowTimer(window.handle(), 1, 10ms));
    ASSERT_TRUE(platform::SetWindowTimer(window.handle(), 2, 0ms));
    const bool done =
        platform::RunEventLoopUntil([&] { return records == 1000 && ticks >= 4; }, 5s);
    worker.join();
    EXPECT_TRUE(done) << "records " << records << " ticks " << ticks;
    EXPECT_FALSE(offThread);
}

// A timer with slack comes in the first wake after its slack has begun, whatever woke the thread,
// and not in a wake before it. The timers fall due ten seconds on, past the test's waits, and the
// loop here wakes only for the test's own Qt timers: a timer that came did so in one of their
// wakes (or, on a thread held back past the start of the slack, as the loop began).
TEST(QtMessagePump, TimersWhoseSlackHasBegunComeInAWakeForOtherWork) {
    using Clock = platform::MessageQueue::Clock;
    QCoreApplication app(coretest::g_argc, coretest::g_argv);
    platform::QtMessagePump pump;
    auto& queue = platform::MessageQueue::ui();
    std::vector<std::pair<std::uintptr_t, Clock::time_point>> delivered;
    QEventLoop loop;
    platform::MessageWindow window([&](platform::Message& m) {
        if (m.message == platform::kTimerMessage) {
            delivered.emplace_back(m.wParam, Clock::now());
            platform::KillWindowTimer(m.window, m.wParam);
            loop.quit();
        }
        return 0;
    });
    const auto now = Clock::now();
    // Slack from 20 ms on; slack from 9 s on; no slack.
    ASSERT_TRUE(queue.setTimerAt(window.handle(), 1, now + 10s, 10s, 10s - 20ms));
    ASSERT_TRUE(queue.setTimerAt(window.handle(), 2, now + 10s, 10s, 1s));
    ASSERT_TRUE(queue.setTimerAt(window.handle(), 3, now + 10s, 10s));

    QTimer::singleShot(60ms, [] {});  // other work
    QTimer::singleShot(5s, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, 1u);
    EXPECT_GE(delivered[0].second - now, 20ms) << "it came before its slack began";

    // Further wakes take neither of the others along.
    int wakes = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (++wakes == 10) {
            loop.quit();
        }
    });
    ticks.start(5ms);
    loop.exec();
    EXPECT_EQ(delivered.size(), 1u);
}

}  // namespace
