// Invalidate, update and redraw: when a window paints, and which area it is asked to paint.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <memory>
#include <vector>

#include "kxtest/TestApp.h"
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

// A time at a slot's start is its own slot; any later time up to the next start goes to that
// start; slots are kFrameInterval apart on the steady clock, whatever the clock's epoch.
TEST(FrameSlots, ATimeGoesToTheStartOfTheSlotAtOrAfterIt) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::nanoseconds;
    const Clock::time_point start(
        std::chrono::duration_cast<Clock::duration>(kFrameInterval * 1000));
    struct Case {
        nanoseconds after;
        nanoseconds expected;
    };
    const Case cases[] = {
        {nanoseconds(0), nanoseconds(0)},
        {nanoseconds(1), kFrameInterval},
        {kFrameInterval - nanoseconds(1), kFrameInterval},
        {kFrameInterval, kFrameInterval},
        {kFrameInterval + nanoseconds(1), 2 * kFrameInterval},
        {std::chrono::milliseconds(300), 19 * kFrameInterval},  // 304 ms
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameSlotAtOrAfter(start + c.after) - start, c.expected) << c.after.count();
    }
    const Clock::time_point now = Clock::now();
    const Clock::time_point slot = FrameSlotAtOrAfter(now);
    EXPECT_GE(slot, now);
    EXPECT_LT(slot - now, kFrameInterval);
    EXPECT_EQ(slot.time_since_epoch() % kFrameInterval, Clock::duration::zero());
    EXPECT_EQ(FrameSlotAtOrAfter(slot), slot);
}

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
    // No frame of an earlier test is still within its interval.
    const Clock::time_point start = Clock::now();
    kxtest::PumpUntil([&] { return Clock::now() - start > 2 * kFrameInterval; }, 1000);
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

}  // namespace
}  // namespace platform::ui
