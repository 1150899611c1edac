// Invalidate, update and redraw: when a window paints, and which area it is asked to paint.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "kxtest/TestApp.h"
#include "platform/ui/Repaint.h"

namespace platform::ui {
namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;
    QRegion lastRegion;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        lastRegion = event->region();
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

}  // namespace
}  // namespace platform::ui
