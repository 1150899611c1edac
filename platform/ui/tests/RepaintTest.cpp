// Invalidate, update and redraw: when a window paints, and which area it is asked to paint.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <memory>
#include <vector>

#include "kxtest/TestApp.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Repaint.h"

namespace platform::ui {
namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;
    QRegion lastRegion;
    std::vector<std::chrono::steady_clock::time_point> paintTimes;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        lastRegion = event->region();
        paintTimes.push_back(std::chrono::steady_clock::now());
    }
};

class RepaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        top_ = std::make_unique<CountingWidget>();
        top_->resize(200, 120);
        child_ = new CountingWidget;  // owned by top_
        child_->setParent(top_.get());
        child_->setGeometry(10, 10, 100, 60);
        top_->show();
        // Let the window be exposed and painted once, then count from zero.
        QElapsedTimer deadline;
        deadline.start();
        while ((top_->paints == 0 || !top_->windowHandle()->isExposed()) &&
               deadline.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(top_->windowHandle()->isExposed());
        child_->paints = 0;
    }
    // Pumps until no earlier frame is within its interval: the next mark opens a frame.
    static void WaitOutTheLastFrame() {
        const auto start = std::chrono::steady_clock::now();
        kxtest::PumpUntil(
            [&] { return std::chrono::steady_clock::now() - start > 2 * kFrameInterval; }, 1000);
    }
    std::unique_ptr<CountingWidget> top_;
    CountingWidget* child_ = nullptr;
};

TEST_F(RepaintTest, InvalidationsWaitForTheUpdateAndMergeIntoOnePaint) {
    InvalidateWindowRect(child_, {0, 0, 10, 10});
    InvalidateWindowRect(child_, {20, 20, 30, 30});
    InvalidateWindowRect(child_, {5, 5, 5, 40});  // empty: nothing
    InvalidateWindowRect(nullptr, {0, 0, 10, 10});
    EXPECT_EQ(child_->paints, 0);
    UpdateWindowNow(child_);
    EXPECT_EQ(child_->paints, 1);
    EXPECT_EQ(child_->lastRegion.boundingRect(), QRect(0, 0, 30, 30));
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(25, 25)));
    EXPECT_FALSE(child_->lastRegion.contains(QPoint(15, 5)));
    UpdateWindowNow(child_);  // nothing marked any more
    EXPECT_EQ(child_->paints, 1);
}

TEST_F(RepaintTest, RedrawPaintsTheWholeClientAreaAtOnceAndHiddenWindowsNever) {
    RedrawWindowNow(child_);
    EXPECT_EQ(child_->paints, 1);
    EXPECT_EQ(child_->lastRegion.boundingRect(), QRect(0, 0, 100, 60));

    InvalidateWindow(child_);
    UpdateWindowNow(child_);
    EXPECT_EQ(child_->paints, 2);
    EXPECT_EQ(child_->lastRegion.boundingRect(), QRect(0, 0, 100, 60));

    child_->hide();
    InvalidateWindow(child_);
    RedrawWindowNow(child_);
    UpdateWindowNow(child_);
    EXPECT_EQ(child_->paints, 2);
}

// Guards repaints of live data made once per mark: marks made together paint once, marks that
// follow within the frame interval wait for it and paint together, and a widget gone before its
// frame is skipped.
TEST_F(RepaintTest, MarksForAFramePaintOncePerIntervalAndTheLastMarkIsPainted) {
    using Clock = std::chrono::steady_clock;
    WaitOutTheLastFrame();  // no frame of an earlier test is still within its interval
    child_->paints = 0;
    child_->paintTimes.clear();
    const Clock::time_point firstMark = Clock::now();
    InvalidateWindowRectForFrame(child_, {0, 0, 10, 10});
    InvalidateWindowRectForFrame(child_, {20, 20, 30, 30});
    InvalidateWindowRectForFrame(child_, {5, 5, 5, 40});  // empty: nothing
    InvalidateWindowRectForFrame(nullptr, {0, 0, 10, 10});
    EXPECT_EQ(child_->paints, 0);  // never painted synchronously
    ASSERT_TRUE(kxtest::PumpUntil([&] { return child_->paints >= 1; }, 5000));
    EXPECT_EQ(child_->paints, 1);
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(5, 5)));
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(25, 25)));

    auto* gone = new CountingWidget;
    gone->setParent(top_.get());
    gone->setGeometry(120, 10, 50, 50);
    gone->show();
    InvalidateWindowRectForFrame(child_, {40, 40, 50, 50});
    InvalidateWindowForFrame(gone);
    InvalidateWindowRectForFrame(child_, {60, 10, 70, 20});
    delete gone;
    ASSERT_TRUE(kxtest::PumpUntil([&] { return child_->paints >= 2; }, 5000));
    kxtest::PumpUntil([] { return false; }, static_cast<int>(3 * kFrameInterval.count()));
    EXPECT_EQ(child_->paints, 2);
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(45, 45)));
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(65, 15)));
    EXPECT_FALSE(child_->lastRegion.contains(QPoint(5, 5)));
    EXPECT_GE(child_->paintTimes[1] - firstMark, kFrameInterval);
}

// Guards the frame rate while marks keep coming: a mark that follows a frame at once waits for
// the hand-over, and the hand-over comes one frame interval after that frame (whose time lies
// before its paint), so a steady stream of marks is painted every interval. Rounds in which the
// thread was held back past the interval (the mark then opens a frame itself) are not counted.
TEST_F(RepaintTest, MarksThatKeepComingArePaintedEveryFrameInterval) {
    using Clock = std::chrono::steady_clock;
    platform::QtMessagePump pump;
    platform::MessageQueue& queue = platform::MessageQueue::ui();
    WaitOutTheLastFrame();
    child_->paints = 0;
    child_->paintTimes.clear();
    InvalidateWindowRectForFrame(child_, {0, 0, 10, 10});  // opens a frame
    int checked = 0;
    for (int frame = 1; frame <= 12 && checked < 4; ++frame) {
        ASSERT_TRUE(kxtest::PumpUntil([&] { return child_->paints >= frame; }, 5000));
        const Clock::time_point painted = child_->paintTimes.back();
        InvalidateWindowRectForFrame(child_, {0, 0, 10, 10});
        const auto handOver = queue.nextTimerDeadline();
        if (!handOver || Clock::now() - painted >= kFrameInterval) {
            continue;
        }
        ++checked;
        EXPECT_LE(*handOver, painted + kFrameInterval) << "after paint " << frame;
    }
    EXPECT_GE(checked, 2);
}

// Counts the timer events of Qt timers that the event loop delivers: each is a wake for a timer.
class QtTimerCounter : public QObject {
public:
    int timers = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) != nullptr) {
            ++timers;
        }
        return false;
    }
};

// Guards one wake per frame: with the UI queue pumped, a frame that waits for its interval is
// handed over by the queue's timers, in the same wake as a queue timer due at the same time, not
// by a timer of its own a moment apart.
TEST_F(RepaintTest, AWaitingFrameComesInTheWakeOfAQueueTimerDueWithIt) {
    using Clock = std::chrono::steady_clock;
    platform::QtMessagePump pump;
    platform::MessageQueue& queue = platform::MessageQueue::ui();
    bool ended = false;
    int paintsAtEnd = -1;
    platform::MessageWindow endTimer([&](platform::Message& m) -> platform::MessageResult {
        if (m.message == platform::kTimerMessage) {
            platform::MessageQueue::ui().killTimer(m.window, m.wParam);
            ended = true;
            paintsAtEnd = child_->paints;
        }
        return 0;
    });
    QtTimerCounter counter;
    bool arranged = false;
    for (int attempt = 0; attempt < 20 && !arranged; ++attempt) {
        WaitOutTheLastFrame();
        child_->paints = 0;
        InvalidateWindowRectForFrame(child_, {0, 0, 10, 10});  // opens a frame
        ASSERT_TRUE(kxtest::PumpUntil([&] { return child_->paints >= 1; }, 5000));
        // The next mark waits for the hand-over, the queue's one timer; the case is set up when
        // the thread was not held back past it.
        InvalidateWindowRectForFrame(child_, {20, 20, 30, 30});
        const auto handOver = queue.nextTimerDeadline();
        if (!handOver || Clock::now() >= *handOver || child_->paints != 1) {
            continue;
        }
        qApp->installEventFilter(&counter);
        ASSERT_TRUE(queue.setTimerAt(endTimer.handle(), 1, *handOver, std::chrono::seconds(1)));
        arranged = true;
    }
    ASSERT_TRUE(arranged);
    const bool done = kxtest::PumpUntil([&] { return ended && child_->paints >= 2; }, 5000);
    qApp->removeEventFilter(&counter);
    ASSERT_TRUE(done);
    EXPECT_EQ(counter.timers, 1);
    EXPECT_EQ(paintsAtEnd, 1);  // handed over in the end timer's pass, painted after it
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(25, 25)));
}

// Guards live-data ends riding on frames: an end whose time has come but whose timer is not due
// yet (its slack) is served by a frame that opens, and by a frame that is handed over, and
// painted with it: one paint each, and no wake of its own.
TEST_F(RepaintTest, AnEndWhoseTimeHasComeIsPaintedWithTheNextFrame) {
    using Clock = std::chrono::steady_clock;
    platform::QtMessagePump pump;
    platform::MessageQueue& queue = platform::MessageQueue::ui();
    int ended = 0;
    QRect endArea;
    platform::MessageWindow end([&](platform::Message& m) -> platform::MessageResult {
        if (m.message == platform::kTimerMessage) {
            platform::MessageQueue::ui().killTimer(m.window, m.wParam);
            ++ended;
            InvalidateWindowRectForFrame(
                child_, {endArea.left(), endArea.top(), endArea.right(), endArea.bottom()});
        }
        return 0;
    });
    // Due an hour on, with more slack than that: only a frame takes it.
    const auto setEnd = [&](const QRect& area) {
        endArea = area;
        return queue.setTimerAt(end.handle(), 1, Clock::now() + std::chrono::hours(1),
                                std::chrono::hours(1), std::chrono::hours(2));
    };
    QtTimerCounter counter;
    WaitOutTheLastFrame();
    child_->paints = 0;
    qApp->installEventFilter(&counter);
    ASSERT_TRUE(setEnd(QRect(QPoint(20, 20), QPoint(30, 30))));
    InvalidateWindowRectForFrame(child_, {0, 0, 10, 10});  // opens a frame
    ASSERT_TRUE(kxtest::PumpUntil([&] { return child_->paints >= 1; }, 5000));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(child_->paints, 1);
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(5, 5)));
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(25, 25)));
    EXPECT_EQ(counter.timers, 0) << "the end woke the thread";

    // A mark within the interval waits for the hand-over (a queue timer an interval after the
    // last frame), which takes the next end along. Should this thread be held back past the
    // interval, the mark opens a frame itself instead: the case is then set up again after another
    // frame.
    bool waiting = false;
    for (int attempt = 0; attempt < 20 && !waiting; ++attempt) {
        if (attempt > 0) {
            kxtest::PumpUntil([] { return false; }, static_cast<int>(3 * kFrameInterval.count()));
            const int painted = child_->paints;
            InvalidateWindowRectForFrame(child_, {0, 0, 10, 10});  // opens a frame
            ASSERT_TRUE(kxtest::PumpUntil([&] { return child_->paints > painted; }, 5000));
        }
        InvalidateWindowRectForFrame(child_, {40, 40, 50, 50});
        const auto next = queue.nextTimerDeadline();
        waiting = next && *next < Clock::now() + std::chrono::minutes(1);
    }
    ASSERT_TRUE(waiting);
    const int paintsBefore = child_->paints;
    counter.timers = 0;
    ASSERT_TRUE(setEnd(QRect(QPoint(60, 10), QPoint(70, 20))));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return child_->paints > paintsBefore; }, 5000));
    kxtest::PumpUntil([] { return false; }, static_cast<int>(3 * kFrameInterval.count()));
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(child_->paints, paintsBefore + 1);
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(45, 45)));
    EXPECT_TRUE(child_->lastRegion.contains(QPoint(65, 15)));
    EXPECT_EQ(counter.timers, 1) << "the hand-over's wake only";
}

}  // namespace
}  // namespace platform::ui
