#include "platform/core/QtMessagePump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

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

}  // namespace
