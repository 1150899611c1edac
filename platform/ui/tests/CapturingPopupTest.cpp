// The capturing pop-up base: opening (and failing to open) with its owner, the capture it holds,
// what ends it and that it is always freed; the work area of the monitor at a point with fake
// monitors; the window at a screen point.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <vector>

#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/CapturingPopup.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

constexpr uint32_t kPopupReleased = platform::kUserMessage + 1;
constexpr uint32_t kPopupEscaped = platform::kUserMessage + 2;

// A message window that keeps what it receives.
struct PopupOwnerWindow {
    struct Received {
        uint32_t message;
        platform::WParam wParam;
    };
    // The handler captures this, so the object must stay where it was built for as long as the
    // window lives. The destructor ends the window before the list of received messages goes.
    PopupOwnerWindow() {
        handle = platform::MessageQueue::ui().createWindow([this](platform::Message& m) {
            received.push_back({m.message, m.wParam});
            return platform::MessageResult{0};
        });
    }
    ~PopupOwnerWindow() { platform::MessageQueue::ui().destroyWindow(handle); }
    platform::WindowHandle handle = 0;
    std::vector<Received> received;
};

// Tells its owner how it ended: a release (wParam 1 inside, 0 outside) or Escape.
class EndingPopup final : public CapturingPopup {
public:
    explicit EndingPopup(platform::WindowHandle owner) : CapturingPopup(owner) {}

protected:
    // The owner is told before end(), while the pop-up is still open; the same order holds for
    // Escape.
    void leftButtonReleased(Point, bool inside) override {
        sendToOwner(kPopupReleased, inside ? 1 : 0, 0);
        end();
    }
    void escapePressed() override {
        sendToOwner(kPopupEscaped, 0, 0);
        end();
    }
};

// An ended pop-up may be deleted only once events run, so this pumps until the live count is back
// at the value taken before the test opened anything.
bool AllPopupsFreed(int32_t before) {
    return kxtest::PumpUntil([&] { return CapturingPopup::liveCount() == before; });
}

TEST(CapturingPopup, OpeningFailsWithoutALivingOwnerOrUnderAFaultAndFreesThePopup) {
    kxtest::TestApp();
    // Compared with a starting count rather than zero, so pop-ups alive from elsewhere do not
    // disturb the result.
    const int32_t before = CapturingPopup::liveCount();
    PopupOwnerWindow owner;
    // Creating and destroying a window yields a handle that was once valid but no longer names a
    // living owner.
    const platform::WindowHandle gone = platform::MessageQueue::ui().createWindow(
        [](platform::Message&) { return platform::MessageResult{0}; });
    platform::MessageQueue::ui().destroyWindow(gone);

    // No pointer to the pop-up is kept: open takes it over even when it fails. The count is
    // compared without pumping events, so a failed open must free the pop-up before it returns.
    EXPECT_FALSE(CapturingPopup::open(new EndingPopup(gone), {10, 10, 60, 40}));
    EXPECT_EQ(before, CapturingPopup::liveCount());
    {
        // The owner is alive this time, so only the fault can make opening fail. It lasts until
        // the end of the block.
        ScopedPopupCreationFault fault;
        EXPECT_FALSE(CapturingPopup::open(new EndingPopup(owner.handle), {10, 10, 60, 40}));
    }
    EXPECT_EQ(before, CapturingPopup::liveCount());
    EXPECT_EQ(nullptr, CaptureWindow());
    EXPECT_TRUE(owner.received.empty());
}

TEST(CapturingPopup, HoldsTheCaptureUntilAReleaseInsideOrOutsideOrEscapeEndsIt) {
    kxtest::TestApp();
    const int32_t before = CapturingPopup::liveCount();
    struct Case {
        const char* name;
        QPoint at;  // release point in the pop-up's client coordinates; (-1,-1): Escape
        uint32_t message;
        platform::WParam wParam;
    };
    // The pop-up opened below is 60 by 40, so (20, 10) falls inside it and (200, 150) outside.
    const Case cases[] = {
        {"inside", {20, 10}, kPopupReleased, 1},
        {"outside", {200, 150}, kPopupReleased, 0},
        {"escape", {-1, -1}, kPopupEscaped, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupOwnerWindow owner;
        auto* popup = new EndingPopup(owner.handle);
        // QPointer turns null when the widget is destroyed, which shows that this very pop-up was
        // deleted and not just that the count matches.
        QPointer<QWidget> alive(popup);
        ASSERT_TRUE(CapturingPopup::open(popup, {100, 80, 160, 120}));
        EXPECT_EQ(Rect({100, 80, 160, 120}), popup->screenRect());
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(popup, CaptureWindow());
        EXPECT_EQ(before + 1, CapturingPopup::liveCount());
        if (c.at.x() < 0) {
            kxtest::KeyClick(popup, Qt::Key_Escape);
        } else {
            // The press is inside in both mouse cases; only the release point differs. The outside
            // release is still sent to the pop-up, as it would be while it holds the capture.
            kxtest::MousePress(popup, {5, 5});
            kxtest::MouseRelease(popup, c.at);
        }
        // Exactly one message is expected, so an ending that reported twice would fail here,
        // before the content is looked at.
        ASSERT_EQ(1u, owner.received.size());
        EXPECT_EQ(c.message, owner.received[0].message);
        EXPECT_EQ(c.wParam, owner.received[0].wParam);
        // The capture must be gone at once, whereas the deletion checked next is given time to
        // happen.
        EXPECT_EQ(nullptr, CaptureWindow());
        EXPECT_TRUE(AllPopupsFreed(before));
        EXPECT_TRUE(alive.isNull());
    }
}

// The two areas differ in height: (1030, 900) lies below the primary's bottom of 738 but inside
// the right one, which reaches 984. Points outside both go to the nearer area.
TEST(WorkAreaAt, TheMonitorHoldingThePointOrTheNearestOne) {
    kxtest::TestApp();
    const Rect primary{0, 0, 1024, 738};
    const Rect right{1024, 0, 2304, 984};
    ScopedFakeMonitors monitors({primary, right});
    EXPECT_EQ(primary, WorkAreaAt({10, 10}));
    EXPECT_EQ(right, WorkAreaAt({1030, 900}));
    EXPECT_EQ(right, WorkAreaAt({5000, 100}));   // beyond the right monitor
    EXPECT_EQ(primary, WorkAreaAt({-300, 20}));  // left of everything
    EXPECT_EQ(right, WorkAreaAt({1500, 3000}));  // below the taller monitor
    {
        // An inner set of fakes replaces the outer one for this block. With no monitors at all the
        // desktop rectangle is the answer, and the check after the block shows that the outer set
        // is back in force.
        ScopedFakeMonitors none({});
        EXPECT_EQ(DesktopRect(), WorkAreaAt({10, 10}));
    }
    EXPECT_EQ(right, WorkAreaAt({1030, 900}));
}

TEST(WorkAreaAt, WithoutFakesTheScreensOfQt) {
    kxtest::TestApp();
    EXPECT_EQ(WorkArea(), WorkAreaAt({1, 1}));
}

TEST(WindowAtPoint, TheDeepestVisibleWidgetUnderThePoint) {
    kxtest::TestApp();
    QWidget top;
    top.setGeometry(200, 150, 120, 80);
    auto* child = new QWidget(&top);
    // Child coordinates are relative to the parent at (200, 150), so the child covers x 210 to 239
    // and y 160 to 179 on the screen. That puts (215, 165) on the child and (300, 220) on the
    // parent alone.
    child->setGeometry(10, 10, 30, 20);
    top.show();
    kxtest::PumpUntil([&] { return top.isVisible(); });
    EXPECT_EQ(child, WindowAtPoint({215, 165}));
    EXPECT_EQ(&top, WindowAtPoint({300, 220}));
    // Hiding the parent hides the child with it, so neither may be found at a point that hit the
    // child before.
    top.hide();
    EXPECT_EQ(nullptr, WindowAtPoint({215, 165}));
}

}  // namespace
