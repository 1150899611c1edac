#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>
#include <vector>

#include "kxtest/TestApp.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/WindowOps.h"

namespace {

using namespace platform::ui;

// --- arithmetic
// -----------------------------------------------------------------------------------

TEST(MdiGeometry, BordersAndHitCodesOfASizableAndAFixedFrame) {
    const FrameStyle sizable;
    const FrameStyle fixed = FrameStyle::fromWindowStyle(0x40CA0000);
    EXPECT_FALSE(fixed.sizingBorder);
    EXPECT_FALSE(fixed.maximizeBox);
    EXPECT_TRUE(fixed.minimizeBox);
    EXPECT_EQ(FrameStyle::fromWindowStyle(0x40CF0000).windowStyle(), 0x00CF0000u);
    EXPECT_EQ(FrameBordersOf(sizable), (FrameBorders{4, 24, 4, 4}));
    EXPECT_EQ(FrameBordersOf(fixed), (FrameBorders{3, 23, 3, 3}));

    const Size size{200, 150};
    struct Case {
        FrameStyle style;
        Point point;
        int32_t code;
    };
    const Case cases[] = {
        {sizable, {100, 100}, hit::kClient},   {sizable, {100, 10}, hit::kCaption},
        {sizable, {100, 23}, hit::kCaption},   {sizable, {100, 24}, hit::kClient},
        {sizable, {0, 60}, hit::kLeft},        {sizable, {3, 60}, hit::kLeft},
        {sizable, {4, 60}, hit::kClient},      {sizable, {199, 60}, hit::kRight},
        {sizable, {100, 0}, hit::kTop},        {sizable, {100, 149}, hit::kBottom},
        {sizable, {0, 0}, hit::kTopLeft},      {sizable, {2, 15}, hit::kTopLeft},
        {sizable, {15, 1}, hit::kTopLeft},     {sizable, {199, 0}, hit::kTopRight},
        {sizable, {0, 149}, hit::kBottomLeft}, {sizable, {199, 149}, hit::kBottomRight},
        {sizable, {200, 60}, hit::kNowhere},   {sizable, {-1, 60}, hit::kNowhere},
        {fixed, {0, 60}, hit::kBorder},        {fixed, {100, 0}, hit::kBorder},
        {fixed, {100, 22}, hit::kCaption},     {fixed, {100, 23}, hit::kClient},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameHitTest(c.style, size, c.point), c.code)
            << "at " << c.point << " sizable " << c.style.sizingBorder;
    }
}

TEST(MdiGeometry, DragMovesByTheCaptionAndSizesByTheEdgeNeverBelowTheMinimum) {
    const Rect start{100, 100, 300, 250};
    const Size minimum{80, 30};
    struct Case {
        int32_t code;
        Point delta;
        Rect expected;
    };
    const Case cases[] = {
        {hit::kCaption, {-30, 12}, {70, 112, 270, 262}},
        {hit::kRight, {25, 99}, {100, 100, 325, 250}},
        {hit::kLeft, {-10, 5}, {90, 100, 300, 250}},
        {hit::kBottomRight, {10, 20}, {100, 100, 310, 270}},
        {hit::kTopLeft, {5, -5}, {105, 95, 300, 250}},
        // Shrinking stops at the minimum: the moved edge halts, the other stays.
        {hit::kLeft, {500, 0}, {220, 100, 300, 250}},
        {hit::kTop, {0, 500}, {100, 220, 300, 250}},
        {hit::kBottomRight, {-500, -500}, {100, 100, 180, 130}},
        {hit::kBorder, {10, 10}, start},
        {hit::kClient, {10, 10}, start},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragRect(c.code, start, c.delta, minimum), c.expected) << "code " << c.code;
}

TEST(MdiGeometry, SnapsFromOneToFivePixelsAwayWhenTheEdgesOverlap) {
    const Rect other{200, 100, 300, 200};
    struct Case {
        Rect self;
        std::optional<Point> snapped;
    };
    const Case cases[] = {
        {{97, 120, 197, 180}, Point{100, 120}},   // 3 px left of the other: moves right
        {{94, 120, 194, 180}, std::nullopt},      // 6 px: stays
        {{95, 120, 195, 180}, Point{100, 120}},   // 5 px still snaps
        {{100, 120, 200, 180}, std::nullopt},     // touching already
        {{303, 120, 403, 180}, Point{300, 120}},  // 3 px right of it: moves left
        {{306, 120, 406, 180}, std::nullopt},
        {{220, 0, 280, 97}, Point{220, 3}},       // 3 px above: moves down
        {{220, 203, 280, 260}, Point{220, 200}},  // 3 px below: moves up
        {{220, 206, 280, 260}, std::nullopt},
        // Near in one direction but no overlap in the other: nothing.
        {{97, 300, 197, 380}, std::nullopt},
        {{320, 0, 380, 97}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapPosition(c.self, {other}), c.snapped) << "self " << c.self;
}

// --- widgets
// --------------------------------------------------------------------------------------

void SendMouse(QWidget* widget, QEvent::Type type, Point local, Qt::MouseButton button) {
    const QPointF pos(local.x, local.y);
    const QPointF global = widget->mapToGlobal(pos);
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Mouse moves carry the global position the drag reads; the local one follows the frame.
void DragBy(QWidget* widget, Point from, Point delta) {
    const QPointF start = widget->mapToGlobal(QPointF(from.x, from.y));
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    const QPointF end = start + QPointF(delta.x, delta.y);
    QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(end), end, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, widget->mapFromGlobal(end), end, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

class RecordingFrame : public MdiChildFrame {
public:
    using MdiChildFrame::MdiChildFrame;
    std::vector<int32_t> commands;
    std::vector<Rect> movingSteps;

protected:
    void sysCommand(int32_t command, int32_t lParam) override {
        commands.push_back(command);
        defaultSysCommand(command, lParam);
    }
    void moving(Rect& proposed) override { movingSteps.push_back(proposed); }
};

struct MdiFixture : ::testing::Test {
    void SetUp() override {
        kxtest::TestApp();
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        client = new MdiClient(host.get());
        client->setGeometry(0, 0, 800, 600);
        host->show();
    }
    RecordingFrame* MakeFrame(const Rect& rect) {
        auto* frame = new RecordingFrame(client);
        MoveWindowTo(frame, rect);
        frame->show();
        return frame;
    }
    std::unique_ptr<QWidget> host;
    MdiClient* client = nullptr;
};

TEST_F(MdiFixture, CaptionDragMovesAndBorderDragSizesTheFrame) {
    RecordingFrame* frame = MakeFrame({50, 40, 350, 240});
    DragBy(frame, {100, 10}, {30, 20});
    EXPECT_EQ(WindowRectInParent(frame), (Rect{80, 60, 380, 260}));
    ASSERT_EQ(frame->movingSteps.size(), 1u);
    EXPECT_EQ(frame->movingSteps[0], (Rect{80, 60, 380, 260}));
    EXPECT_EQ(frame->commands, std::vector<int32_t>{syscmd::kMove});

    DragBy(frame, {299, 199}, {20, -10});
    EXPECT_EQ(WindowRectInParent(frame), (Rect{80, 60, 400, 250}));
    EXPECT_EQ(frame->commands.back(), syscmd::kSize);
    // The pane follows the client area.
    auto* pane = new QWidget(frame);
    SetControlId(pane, kPaneControlId);
    DragBy(frame, {0, 100}, {-10, 0});
    EXPECT_EQ(WindowRectInParent(pane), (Rect{4, 24, 326, 186}));
    // A press in the client area moves nothing.
    DragBy(frame, {100, 100}, {50, 50});
    EXPECT_EQ(WindowRectInParent(frame), (Rect{70, 60, 400, 250}));
}

TEST_F(MdiFixture, APressAnywhereActivatesAndRaisesTheFrameAndTheNextTakesOverWhenItGoes) {
    RecordingFrame* a = MakeFrame({0, 0, 200, 150});
    RecordingFrame* b = MakeFrame({50, 50, 250, 200});
    std::vector<MdiChildFrame*> changes;
    client->onActiveFrameChanged = [&](MdiChildFrame* f) { changes.push_back(f); };
    client->activateFrame(b);
    EXPECT_EQ(client->frames(), (std::vector<MdiChildFrame*>{b, a}));
    EXPECT_TRUE(b->isActiveLook());

    // A press on a button inside a: a comes to the top and is active before the button sees it.
    auto* button = new QPushButton("x", a);
    button->setGeometry(10, 30, 40, 20);
    button->show();
    bool activeWhenPressed = false;
    QObject::connect(button, &QPushButton::pressed,
                     [&] { activeWhenPressed = client->activeFrame() == a; });
    SendMouse(button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    SendMouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    EXPECT_TRUE(activeWhenPressed);
    EXPECT_EQ(client->activeFrame(), a);
    EXPECT_EQ(client->frames(), (std::vector<MdiChildFrame*>{a, b}));
    EXPECT_TRUE(a->isActiveLook());
    EXPECT_FALSE(b->isActiveLook());
    // Qt's stacking agrees: a is above b.
    EXPECT_EQ(FrameOfWidget(client->childAt(100, 100)), a);

    // A press in a dialog that b owns is not a press inside b: a stays active.
    auto* dialog = new QWidget(b, Qt::Dialog);
    dialog->show();
    SendMouse(dialog, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(client->activeFrame(), a);

    // Closed (hidden until deleted) or deleted, the active frame hands over to the next.
    a->sendSysCommand(syscmd::kClose);
    EXPECT_EQ(client->activeFrame(), b);
    EXPECT_TRUE(b->isActiveLook());
    EXPECT_FALSE(a->isActiveLook());
    EXPECT_EQ(changes, (std::vector<MdiChildFrame*>{b, a, b}));
    delete a;
    EXPECT_EQ(client->activeFrame(), b);
    delete b;
    EXPECT_EQ(client->activeFrame(), nullptr);
    EXPECT_EQ(changes.back(), nullptr);
}

TEST_F(MdiFixture, OwnMaximizeFillsTheClientFollowsItAndRestores) {
    RecordingFrame* frame = MakeFrame({30, 20, 330, 220});
    frame->setFrameStyle(FrameStyle{});
    frame->sendSysCommand(syscmd::kMaximize);
    EXPECT_TRUE(frame->isOwnMaximized());
    EXPECT_EQ(WindowRectInParent(frame), client->area());
    EXPECT_EQ(frame->restoreRect(), (Rect{30, 20, 330, 220}));
    // Maximised inside the client is the frame's own state, not a placement state.
    EXPECT_EQ(GetWindowPlacement(frame).state, ShowState::Normal);

    client->resize(700, 500);
    EXPECT_EQ(WindowRectInParent(frame), (Rect{0, 0, 700, 500}));

    frame->sendSysCommand(syscmd::kLeaveOwnMaximize);
    EXPECT_FALSE(frame->isOwnMaximized());
    EXPECT_FALSE(frame->restoreRect().has_value());
    EXPECT_EQ(WindowRectInParent(frame), (Rect{30, 20, 330, 220}));

    // A double click on the caption toggles.
    SendMouse(frame, QEvent::MouseButtonDblClick, {100, 10}, Qt::LeftButton);
    EXPECT_TRUE(frame->isOwnMaximized());
    SendMouse(frame, QEvent::MouseButtonDblClick, {100, 10}, Qt::LeftButton);
    EXPECT_EQ(WindowRectInParent(frame), (Rect{30, 20, 330, 220}));
}

TEST_F(MdiFixture, MinimizeLinesTheFrameUpAtTheBottomAndRestoreBringsItBack) {
    RecordingFrame* frame = MakeFrame({30, 20, 330, 220});
    frame->sendSysCommand(syscmd::kMinimize);
    EXPECT_TRUE(frame->isMinimizedFrame());
    EXPECT_EQ(WindowRectInParent(frame), (Rect{0, 572, 160, 600}));
    const WindowPlacement placement = GetWindowPlacement(frame);
    EXPECT_EQ(placement.state, ShowState::Minimized);
    EXPECT_EQ(placement.normal, (Rect{30, 20, 330, 220}));
    frame->sendSysCommand(syscmd::kRestore);
    EXPECT_FALSE(frame->isMinimizedFrame());
    EXPECT_EQ(WindowRectInParent(frame), (Rect{30, 20, 330, 220}));
}

TEST_F(MdiFixture, FloatsAsAFramelessTopLevelWindowAndDocksBack) {
    RecordingFrame* a = MakeFrame({30, 20, 330, 220});
    RecordingFrame* b = MakeFrame({60, 40, 360, 240});
    a->activate();
    a->sendSysCommand(syscmd::kMaximize);
    a->floatOnDesktop({400, 300, 700, 500}, true);
    EXPECT_TRUE(a->isFloating());
    EXPECT_TRUE(a->isWindow());
    EXPECT_TRUE(a->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(IsTopMost(a));
    EXPECT_FALSE(a->isOwnMaximized());
    EXPECT_EQ(client->frames(), std::vector<MdiChildFrame*>{b});
    EXPECT_EQ(client->activeFrame(), b);
    a->show();
    EXPECT_EQ(WindowRectOnScreen(a), (Rect{400, 300, 700, 500}));
    // Own maximise does not apply outside: maximise is the window system's.
    a->sendSysCommand(syscmd::kMaximize);
    EXPECT_FALSE(a->isOwnMaximized());
    a->sendSysCommand(syscmd::kRestore);

    a->dockInto(client, {10, 10, 310, 210});
    EXPECT_FALSE(a->isFloating());
    EXPECT_FALSE(a->isWindow());
    EXPECT_EQ(a->parentWidget(), client);
    EXPECT_EQ(client->frames(), (std::vector<MdiChildFrame*>{a, b}));
    EXPECT_EQ(WindowRectInParent(a), (Rect{10, 10, 310, 210}));
    delete a;
}

TEST_F(MdiFixture, ACaptionButtonSendsItsCommandOnlyWhenReleasedOverIt) {
    RecordingFrame* frame = MakeFrame({0, 0, 300, 200});
    frame->setCaptionButtons({{hit::kClose, syscmd::kMinimize, {276, 5, 296, 23}, true, true},
                              {hit::kDesktopButton, 1234, {254, 5, 274, 23}, true, false}});
    EXPECT_EQ(frame->hitTest({280, 10}), hit::kClose);
    EXPECT_EQ(frame->hitTest({260, 10}), hit::kDesktopButton);
    EXPECT_EQ(frame->hitTest({275, 10}), hit::kCaption);

    SendMouse(frame, QEvent::MouseMove, {280, 10}, Qt::NoButton);
    EXPECT_EQ(frame->hotButton(), 0);
    SendMouse(frame, QEvent::MouseButtonPress, {280, 10}, Qt::LeftButton);
    EXPECT_TRUE(frame->pressedButtonDown());
    SendMouse(frame, QEvent::MouseMove, {200, 10}, Qt::NoButton);
    EXPECT_FALSE(frame->pressedButtonDown());
    SendMouse(frame, QEvent::MouseButtonRelease, {200, 10}, Qt::LeftButton);
    EXPECT_TRUE(frame->commands.empty());
    EXPECT_EQ(WindowRectInParent(frame), (Rect{0, 0, 300, 200}));

    SendMouse(frame, QEvent::MouseButtonPress, {280, 10}, Qt::LeftButton);
    SendMouse(frame, QEvent::MouseButtonRelease, {281, 11}, Qt::LeftButton);
    EXPECT_EQ(frame->commands, std::vector<int32_t>{syscmd::kMinimize});
    // A disabled button takes no press.
    SendMouse(frame, QEvent::MouseButtonPress, {260, 10}, Qt::LeftButton);
    SendMouse(frame, QEvent::MouseButtonRelease, {260, 10}, Qt::LeftButton);
    EXPECT_EQ(frame->commands.size(), 1u);
}

}  // namespace
