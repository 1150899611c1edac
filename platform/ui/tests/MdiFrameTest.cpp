#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/Menu.h"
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

TEST(MdiGeometry, AFrameIsBroughtInsideTheAreaItsCaptionFirst) {
    const Rect area{0, 0, 800, 500};
    struct Case {
        Rect frame;
        Point inside;
    };
    const Case cases[] = {
        {{100, 50, 400, 350}, {100, 50}},     // inside: stays
        {{100, 300, 400, 600}, {100, 200}},   // past the bottom: up until its bottom is in
        {{600, 50, 900, 350}, {500, 50}},     // past the right: left
        {{-30, -10, 270, 290}, {0, 0}},       // above and left of the area: down and right
        {{700, 450, 1000, 750}, {500, 200}},  // past both: up and left
        // Taller than the area: the caption stays in view at the area's top.
        {{100, 300, 400, 900}, {100, 0}},
        // Wider than the area: the left edge stays in view.
        {{300, 50, 1200, 350}, {0, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionInside(c.frame, area), c.inside) << "frame " << c.frame;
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

// --- the system menu and keyboard move and size --------------------------------------------------

QPoint Q(Point p) {
    return {p.x, p.y};
}

// Whether each command of the frame's system menu can be chosen.
std::vector<bool> EnabledCommands(const MdiChildFrame& frame, const std::vector<int32_t>& ids) {
    const MenuModel menu = frame.systemMenu();
    std::vector<bool> enabled;
    for (int32_t id : ids) {
        const MenuItem* item = menu.findCommand(id);
        enabled.push_back(item && item->enabled);
    }
    return enabled;
}

// Before, a move or size chosen from a menu (not a press on the frame) did nothing: there was no
// system menu on the caption and no keyboard move or size.
TEST_F(MdiFixture, TheCaptionsRightButtonMenuMovesAndSizesTheFrameByKeyboard) {
    RecordingFrame* frame = MakeFrame({50, 40, 350, 240});
    ScriptedPopupMenuRunner menus;
    ScopedPopupMenuRunner useMenus(menus);

    // A right click on the caption opens the menu at the pointer; move starts a keyboard move.
    menus.chooseNext(syscmd::kMove);
    kxtest::MouseClick(frame, {100, 10}, Qt::RightButton);
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].items,
              (std::vector<std::string>{"元のサイズに戻す(&R)", "移動(&M)", "サイズ変更(&S)",
                                        "最小化(&N)", "最大化(&X)", "-", "閉じる(&C)"}));
    EXPECT_EQ(Q(menus.shown()[0].at), frame->mapToGlobal(QPoint(100, 10)));
    ASSERT_TRUE(frame->isKeyboardTracking());
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
        kxtest::KeyClick(host.get(), key);
    EXPECT_EQ(WindowRectInParent(frame), (Rect{66, 48, 366, 248}));
    ASSERT_FALSE(frame->movingSteps.empty());
    EXPECT_EQ(frame->movingSteps.back(), (Rect{66, 48, 366, 248}));
    // The pointer moves it as far as it moves itself.
    kxtest::MouseMove(host.get(), {500, 500});
    kxtest::MouseMove(host.get(), {510, 505});
    EXPECT_EQ(WindowRectInParent(frame), (Rect{76, 53, 376, 253}));
    kxtest::KeyClick(host.get(), Qt::Key_Return);
    EXPECT_FALSE(frame->isKeyboardTracking());
    kxtest::KeyClick(host.get(), Qt::Key_Right);
    EXPECT_EQ(WindowRectInParent(frame), (Rect{76, 53, 376, 253}));

    // Escape puts the frame back where the move began.
    menus.chooseNext(syscmd::kMove);
    kxtest::MouseClick(frame, {100, 10}, Qt::RightButton);
    kxtest::KeyClick(host.get(), Qt::Key_Left);
    kxtest::KeyClick(host.get(), Qt::Key_Up);
    EXPECT_EQ(WindowRectInParent(frame), (Rect{68, 45, 368, 245}));
    kxtest::KeyClick(host.get(), Qt::Key_Escape);
    EXPECT_FALSE(frame->isKeyboardTracking());
    EXPECT_EQ(WindowRectInParent(frame), (Rect{76, 53, 376, 253}));

    // Size: the first arrow of each axis picks the edge, the next ones move it; a left click
    // keeps the new size.
    menus.chooseNext(syscmd::kSize);
    kxtest::MouseClick(frame, {100, 10}, Qt::RightButton);
    ASSERT_TRUE(frame->isKeyboardTracking());
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up})
        kxtest::KeyClick(host.get(), key);
    EXPECT_EQ(WindowRectInParent(frame), (Rect{76, 45, 392, 253}));
    kxtest::MouseClick(host.get(), {700, 500});
    EXPECT_FALSE(frame->isKeyboardTracking());
    EXPECT_EQ(WindowRectInParent(frame), (Rect{76, 45, 392, 253}));
    EXPECT_EQ(client->activeFrame(), frame);
}

TEST_F(MdiFixture, TheSystemMenuOffersOnlyWhatTheStateAllows) {
    RecordingFrame* frame = MakeFrame({50, 40, 350, 240});
    const std::vector<int32_t> ids = {syscmd::kRestore,  syscmd::kMove,     syscmd::kSize,
                                      syscmd::kMinimize, syscmd::kMaximize, syscmd::kClose};
    EXPECT_EQ(EnabledCommands(*frame, ids),
              (std::vector<bool>{false, true, true, true, true, true}));
    frame->sendSysCommand(syscmd::kMinimize);
    EXPECT_EQ(EnabledCommands(*frame, ids),
              (std::vector<bool>{true, false, false, false, true, true}));
    frame->sendSysCommand(syscmd::kRestore);
    FrameStyle fixed = FrameStyle::fromWindowStyle(0x40CA0000);
    fixed.closeDisabled = true;
    frame->setFrameStyle(fixed);
    EXPECT_EQ(EnabledCommands(*frame, ids),
              (std::vector<bool>{false, true, false, true, false, false}));
    frame->setFrameStyle(FrameStyle{});

    // Own-maximised: restore leaves the own maximise; a greyed move cannot be chosen.
    frame->sendSysCommand(syscmd::kMaximize);
    ASSERT_TRUE(frame->isOwnMaximized());
    EXPECT_EQ(EnabledCommands(*frame, {syscmd::kLeaveOwnMaximize, syscmd::kMove, syscmd::kSize,
                                       syscmd::kMaximize}),
              (std::vector<bool>{true, false, false, false}));
    ScriptedPopupMenuRunner menus;
    ScopedPopupMenuRunner useMenus(menus);
    menus.chooseNext(syscmd::kMove);
    kxtest::MouseClick(frame, {100, 10}, Qt::RightButton);
    EXPECT_FALSE(frame->isKeyboardTracking());
    menus.chooseNext(syscmd::kLeaveOwnMaximize);
    kxtest::MouseClick(frame, {100, 10}, Qt::RightButton);
    EXPECT_FALSE(frame->isOwnMaximized());
    EXPECT_EQ(WindowRectInParent(frame), (Rect{50, 40, 350, 240}));
    // Only the caption has the menu: a right click in the client area opens none.
    kxtest::MouseClick(frame, {100, 100}, Qt::RightButton);
    EXPECT_EQ(menus.shown().size(), 2u);
}

// Alt+Minus opens the menu of a frame inside the client below its caption, even while an edit in
// it has the keyboard (the edit would have typed "-").
TEST_F(MdiFixture, AltMinusOpensTheSystemMenuFromTheKeyboard) {
    RecordingFrame* frame = MakeFrame({50, 40, 350, 240});
    auto* edit = new QLineEdit(frame);
    edit->setGeometry(10, 30, 100, 20);
    edit->show();
    host->activateWindow();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return host->isActiveWindow(); }));
    kxtest::MouseClick(edit, {5, 5});
    ASSERT_EQ(edit, host->focusWidget());
    ScriptedPopupMenuRunner menus;
    ScopedPopupMenuRunner useMenus(menus);
    menus.chooseNext(syscmd::kMove);
    kxtest::KeyClick(host.get(), Qt::Key_Minus, Qt::AltModifier, "-");
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].at, frame->systemMenuPoint());
    EXPECT_EQ(Q(frame->systemMenuPoint()), frame->mapToGlobal(QPoint(4, 24)));
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_TRUE(frame->isKeyboardTracking());
    kxtest::KeyClick(host.get(), Qt::Key_Down);
    kxtest::KeyClick(host.get(), Qt::Key_Enter);
    EXPECT_EQ(WindowRectInParent(frame), (Rect{50, 48, 350, 248}));
    // The keyboard is the edit's again.
    kxtest::KeyClick(host.get(), Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(edit->text(), "a");
}

}  // namespace
