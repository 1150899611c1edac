/*
 * Drives the widget layer's window functions on real Qt widgets: message delivery by handle, child
 * ids and sibling walks, rectangles and placement, reparenting, topmost state, capture and the
 * work area. Each test first calls kxtest::TestApp(), because a QWidget cannot be constructed
 * before a QApplication exists. MessageWidget ties a widget to a window handle through its
 * binding, so the message functions can reach it by handle and the tests can read back what
 * arrived. The message queue is shared by the process, so the test that hooks its log unhooks it
 * at the end.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include <QLabel>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "kxtest/TestApp.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace {

using namespace platform::ui;

// A widget that takes numbered messages through its binding, as frames and forms do.
class MessageWidget : public QWidget {
public:
    // The handler records each message number and answers twice wParam, so a sender can tell that
    // its reply came from this widget: wParam 7 gives 14. It captures this, which ties the binding
    // to the widget's own lifetime.
    explicit MessageWidget(QWidget* parent = nullptr)
        : QWidget(parent), binding_(this, [this](platform::Message& m) {
              received.push_back(m.message);
              return static_cast<platform::MessageResult>(m.wParam * 2);
          }) {}
    platform::WindowHandle handle() const { return binding_.handle(); }
    std::vector<uint32_t> received;

private:
    // Declared after received on purpose of order: members are built top down and destroyed bottom
    // up, so the vector the handler writes to exists before the binding and outlives it.
    MessageWindowBinding binding_;
};

TEST(MessageWindowBinding, PostsSendsAndTheDestroyedWidgetsDroppedPost) {
    kxtest::TestApp();
    platform::MessageQueue& queue = platform::MessageQueue::ui();
    std::vector<std::string> log;
    // The sink refers to the local log vector, and the queue outlives this test, so the sink has
    // to be cleared before the function returns.
    queue.setLogSink([&](std::string_view line) { log.emplace_back(line); });
    ::setenv("KX_DEBUG_QUEUE", "1", 1);

    auto widget = std::make_unique<MessageWidget>();
    const platform::WindowHandle handle = widget->handle();
    ASSERT_NE(0u, handle);
    EXPECT_EQ(handle, HandleOfWidget(widget.get()));
    EXPECT_EQ(widget.get(), WidgetOfHandle(handle));

    // A send runs the handler before it returns and hands back its result, here 7 * 2 = 14. A post
    // is merely queued, so its message reaches received in dispatchPending(), after the sent one.
    EXPECT_EQ(14, platform::SendWindowMessage(handle, 0x400 + 2003, 7, 0));
    EXPECT_EQ(platform::PostStatus::Posted,
              platform::PostWindowMessage(handle, 0x400 + 2511, 0, 0));
    queue.dispatchPending();
    EXPECT_EQ((std::vector<uint32_t>{0x400 + 2003, 0x400 + 2511}), widget->received);

    // A record still queued when the widget goes is dropped with it and logged at the debug
    // level; posts after that fail and are logged there too.
    platform::PostWindowMessage(handle, 0x400 + 2521, 0, 0);
    // From here the handle is just a number kept by the test; looking it up gives null and posting
    // to it reports InvalidWindow instead of Posted.
    widget.reset();
    EXPECT_EQ(nullptr, WidgetOfHandle(handle));
    EXPECT_FALSE(platform::IsWindowAlive(handle));
    EXPECT_EQ(platform::PostStatus::InvalidWindow,
              platform::PostWindowMessage(handle, 0x400 + 2521, 0, 0));
    // The record posted before the reset was removed with the widget, and the later post was
    // refused, so there is nothing left to dispatch.
    EXPECT_EQ(0u, queue.dispatchPending());
    // One line for the dropped record and one for the refused post; further lines from the queue
    // are allowed.
    EXPECT_GE(log.size(), 2u);
    queue.setLogSink(nullptr);
    ::unsetenv("KX_DEBUG_QUEUE");
}

TEST(WindowOps, ChildrenByIdAndSiblingWalks) {
    kxtest::TestApp();
    QWidget form;
    // The children belong to form, whose destructor deletes them. Their creation order is also the
    // order in which the sibling walks below visit them.
    auto* first = new QLabel(&form);
    auto* second = new QPushButton(&form);
    auto* third = new QLabel(&form);
    SetControlId(first, 1003);
    SetControlId(second, 1013);
    SetControlId(third, 1005);

    EXPECT_EQ(second, ChildWindowById(&form, 1013));
    EXPECT_EQ(nullptr, ChildWindowById(&form, 9999));
    EXPECT_EQ(1005, ControlIdOf(third));
    // Zero is the answer for a widget that was given no id, so 0 cannot serve as a real id.
    EXPECT_EQ(0, ControlIdOf(&form));
    EXPECT_EQ(first, FirstChildWindow(&form));
    EXPECT_EQ(second, NextSiblingWindow(first));
    EXPECT_EQ(third, NextSiblingWindow(second));
    EXPECT_EQ(nullptr, NextSiblingWindow(third));
    EXPECT_EQ(first, PreviousSiblingWindow(second));
    EXPECT_EQ(&form, ParentWindow(third));
    EXPECT_EQ(&form, TopLevelWindowOf(third));
    EXPECT_EQ(nullptr, ChildWindowById(nullptr, 1));
}

// Ids, handles and kept placements belong to the widget they were given to: a widget made later
// at the address of a destroyed one has none of them, and the widgets alive keep theirs however
// many come and go.
TEST(WindowOps, IdsAndHandlesLiveAndDieWithTheirWidget) {
    kxtest::TestApp();
    QWidget form;
    auto* kept = new MessageWidget(&form);
    SetControlId(kept, 1001);
    const platform::WindowHandle keptHandle = kept->handle();
    int reused = 0;
    for (int i = 0; i < 3000; ++i) {
        auto* gone = new MessageWidget(&form);
        // Ids run from 2000 to 4999, clear of the 1001 held by the kept widget, so its lookup at
        // the end stays unambiguous.
        SetControlId(gone, 2000 + i);
        SetWindowPlacement(gone, {{1, 2, 30, 40}, ShowState::Maximized});
        // The address is saved as a plain value before the delete and is compared, not
        // dereferenced, afterwards.
        const void* address = gone;
        delete gone;
        auto* next = new MessageWidget(&form);
        if (static_cast<const void*>(next) == address) {
            ++reused;
            // The destroyed widget had a nonzero id and a maximised placement, so data left behind
            // under the same address would show up in these two checks.
            EXPECT_EQ(0, ControlIdOf(next));
            EXPECT_EQ(ShowState::Normal, GetWindowPlacement(next).state);
        }
        EXPECT_NE(0u, HandleOfWidget(next));
        delete next;
    }
    // The allocator hands the freed block to the next widget of the same size.
    EXPECT_GT(reused, 0);
    auto* plain = new QLabel(&form);
    EXPECT_EQ(0, ControlIdOf(plain));
    EXPECT_EQ(0u, HandleOfWidget(plain));
    EXPECT_EQ(1001, ControlIdOf(kept));
    EXPECT_EQ(keptHandle, HandleOfWidget(kept));
    EXPECT_EQ(kept, ChildWindowById(&form, 1001));
    // Setting id 0 takes the id away: the widget reads as having none and the lookup by its former
    // id finds nothing.
    SetControlId(kept, 0);
    EXPECT_EQ(0, ControlIdOf(kept));
    EXPECT_EQ(nullptr, ChildWindowById(&form, 1001));
}

TEST(WindowOps, RectanglesMappingAndPlacementOfAChild) {
    kxtest::TestApp();
    QWidget top;
    top.setGeometry(100, 80, 400, 300);
    auto* child = new QWidget(&top);
    // Rectangles hold left, top, right and bottom, so this child is 100 wide and 50 high, which is
    // what its client rectangle shows from a zero origin.
    MoveWindowTo(child, {10, 20, 110, 70});
    top.show();

    EXPECT_EQ((Rect{10, 20, 110, 70}), WindowRectInParent(child));
    EXPECT_EQ((Rect{0, 0, 100, 50}), ClientRectOf(child));
    const Point origin = ClientToScreen(&top, {0, 0});
    // The child sits at (10, 20) in top, so its point (5, 5) lies 15 right and 25 below top's own
    // origin. Measuring from that origin keeps the check independent of where top is on the
    // screen.
    EXPECT_EQ((Point{origin.x + 15, origin.y + 25}), ClientToScreen(child, {5, 5}));
    EXPECT_EQ((Point{5, 5}), ScreenToClient(child, ClientToScreen(child, {5, 5})));
    // Both corners move by the child's offset: 3 + 10, 4 + 20, 13 + 10, 14 + 20.
    EXPECT_EQ((Rect{13, 24, 23, 34}), MapRect(child, &top, {3, 4, 13, 14}));

    // A frame's own maximise keeps the normal rectangle; restoring returns to it.
    SetWindowPlacement(child, {{10, 20, 110, 70}, ShowState::Maximized});
    // Moving the child while its state is Maximized changes where it is but not the stored normal
    // rectangle, which Restore needs to put it back.
    MoveWindowTo(child, ClientRectOf(&top));
    const WindowPlacement kept = GetWindowPlacement(child);
    EXPECT_EQ(ShowState::Maximized, kept.state);
    EXPECT_EQ((Rect{10, 20, 110, 70}), kept.normal);
    ShowWindowAs(child, ShowCommand::Restore);
    EXPECT_EQ((Rect{10, 20, 110, 70}), WindowRectInParent(child));
    EXPECT_EQ(ShowState::Normal, GetWindowPlacement(child).state);
}

TEST(WindowOps, ReparentingBetweenChildAndTopLevelAndTopMost) {
    kxtest::TestApp();
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 600, 400);
    auto* frame = new QWidget(&mainWindow);
    frame->setGeometry(20, 30, 200, 100);

    ReparentToTopLevel(frame, {300, 200, 500, 300}, TopLevelFrame::Frameless, true);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(nullptr, ParentWindow(frame));
    EXPECT_TRUE(IsTopMost(frame));
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ((Rect{300, 200, 500, 300}), WindowRectInParent(frame));
    SetTopMost(frame, false);
    EXPECT_FALSE(IsTopMost(frame));

    // Coming back as a child, the rectangle is read in the parent's coordinates again, and
    // mainWindow once more deletes the frame when it goes.
    ReparentToChild(frame, &mainWindow, {5, 6, 205, 106});
    EXPECT_FALSE(frame->isWindow());
    EXPECT_EQ(&mainWindow, ParentWindow(frame));
    EXPECT_EQ((Rect{5, 6, 205, 106}), WindowRectInParent(frame));
    EXPECT_FALSE(frame->isVisible());
}

TEST(WindowOps, CaptureFocusAndWorkArea) {
    kxtest::TestApp();
    QWidget top;
    auto* edit = new QWidget(&top);
    edit->setFocusPolicy(Qt::StrongFocus);
    top.show();
    ActivateWindow(&top);
    SetCaptureTo(edit);
    EXPECT_EQ(edit, CaptureWindow());
    // A release names the window giving up the capture, so a window that does not hold it cannot
    // take it from another.
    ReleaseCaptureFrom(&top);  // not the capturing window: nothing changes
    EXPECT_EQ(edit, CaptureWindow());
    ReleaseCaptureFrom(edit);
    EXPECT_EQ(nullptr, CaptureWindow());

    const Rect work = WorkArea();
    EXPECT_FALSE(work.isEmpty());
    EXPECT_TRUE(DesktopRect().containsRect(work));
}

}  // namespace
