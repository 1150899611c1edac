/*
 * Drives a tab control with mouse, key, tooltip and drag events and checks its layout, its draw
 * calls and the messages it sends. TabHost places the control in a window that logs each message
 * and also answers the control's questions about activating, renaming and tooltips. A test
 * therefore sets the answer, clears the log, acts and then compares the log. Text has a fixed
 * pitch, so the expected pixels can be worked out by hand. Tests that change the application's
 * font or show a tooltip undo that at their end.
 */
#include "KXCommonLib/controls/CKXTabCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXCommonLib/controls/CCtrlManager.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/FontManager.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// The defaulted comparison covers all three fields, so comparing two logs checks order, number and
// parameters at once. For rename and tooltip messages lParam points to a string of the sender, so
// the tests count those messages and do not follow the pointer later.
struct SeenMessage {
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
    friend bool operator==(const SeenMessage&, const SeenMessage&) = default;
};

// A window that keeps the messages it receives and refuses activation of the chosen indexes.
class RecordingWindow : public QWidget {
public:
    // The handler logs a message before it answers, so refused requests show up in the log too.
    // Messages without a special answer get 0.
    explicit RecordingWindow(QWidget* parent = nullptr)
        : QWidget(parent), binding_(this, [this](platform::Message& m) {
              seen.push_back({m.message, m.wParam, m.lParam});
              // A result of 1 refuses the activation. wParam carries the tab's index and is made
              // signed again to compare it with refuse.
              if (m.message == kTabActivatingMessage)
                  return static_cast<platform::MessageResult>(
                      refuse == static_cast<int32_t>(m.wParam) ? 1 : 0);
              // Here lParam points to the proposed label, and 1 again means refused.
              if (m.message == kTabRenameMessage)
                  return static_cast<platform::MessageResult>(
                      *reinterpret_cast<const std::string*>(m.lParam) == refusedLabel ? 1 : 0);
              // The answer goes into the string that lParam points to, not into the result, which
              // stays 0.
              if (m.message == kTabToolTipMessage)
                  *reinterpret_cast<std::string*>(m.lParam) = tooltip;
              return platform::MessageResult{0};
          }) {}
    // Keeps the order of arrival, and lets a test look at one kind of message when others may be
    // in the log too.
    std::vector<SeenMessage> Of(uint32_t message) const {
        std::vector<SeenMessage> out;
        for (const SeenMessage& s : seen)
            if (s.message == message)
                out.push_back(s);
        return out;
    }
    std::vector<SeenMessage> seen;
    // -1 is no tab's index, so by default nothing is refused.
    int32_t refuse = -1;
    // No test here renames a tab to this, so renames are accepted unless a test sets another
    // label.
    std::string refusedLabel = "-";
    std::string tooltip;

private:
    // Declared last, so the log and the answers exist before the handler can run, and outlive the
    // binding when the window is destroyed.
    MessageWindowBinding binding_;
};

// A host with a tab control of the chosen look, measured with a fixed 6-pixel pitch and
// 12-pixel lines, so the tabs are 17 pixels high.
struct TabHost {
    explicit TabHost(CKXTabCtrl::Style style = CKXTabCtrl::STYLE_3D, int32_t width = 600) {
        host.resize(width, 100);
        // Set before Create, so that no size is worked out with a real font first.
        tabs.SetMeasurerSource(
            [](const LogicalFont&) -> const TextMeasurer& { return FixedMeasure(); });
        // EXPECT and not ASSERT, because gtest's ASSERT returns from the function with a value
        // expression, which a constructor does not allow.
        EXPECT_TRUE(
            tabs.Create(style, {0, 0, width, 24}, &host, 1059, CKXBaseTabCtrl::LOCATION_TOP));
        tabs.ChangeTheme(-1);
    }
    // Adds label-only tabs or tabs with windows.
    void Add(const std::vector<std::string>& labels, bool withWindows = false) {
        for (const std::string& label : labels) {
            QWidget* wnd = nullptr;
            if (withWindows) {
                // The windows are children of the host, like the tab control itself. A tab without
                // a window gets a null pointer.
                windows.push_back(std::make_unique<RecordingWindow>(&host));
                wnd = windows.back().get();
            }
            tabs.AddTab(wnd, label);
        }
    }
    // The point is in the control's own coordinates. On a release the set of held buttons is
    // empty, as in Qt's own events. sendEvent returns only after the event has been handled, so a
    // test can check the result on its next line.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Point at) {
        QMouseEvent event(type, QPointF(at.x, at.y), tabs.mapToGlobal(QPointF(at.x, at.y)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&tabs, &event);
    }
    void Click(int32_t index) {
        // Worked out once, so the release lands on the same point as the press even if the press
        // changes the layout.
        const Point at = Centre(index);
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    // Uses the present layout, so the point follows tabs that have moved. For example, a tab at
    // {2, 2, 26, 17} gives (14, 9).
    Point Centre(int32_t index) const {
        Rect r;
        tabs.GetTabRect(index, r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Read by index, so a reordering by dragging shows up as a changed list.
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < tabs.GetTabsNum(); ++i)
            out.push_back(tabs.GetTabLabel(i));
        return out;
    }
    CThemeManager* themes = ShippedThemes(0);  // first: the controls read the install folder
    // Members are destroyed in reverse order, so the tab windows and the control go before the
    // host they were placed in. Each leaves the host's list of children as it goes, so Qt does not
    // delete it a second time.
    RecordingWindow host;
    CKXTabCtrl tabs;
    std::vector<std::unique_ptr<RecordingWindow>> windows;
};

TEST(CKXTabCtrl, ActivationAsksTheParentAndTellsItAfterwards) {
    TabHost h;
    // The control puts its own handle in lParam, which tells a parent which tab control is
    // speaking.
    const auto self = static_cast<platform::LParam>(h.tabs.handle());
    h.Add({"成行", "指値"});
    EXPECT_EQ((std::vector<SeenMessage>{{kTabActivatedMessage, 0, self}}), h.host.seen)
        << "the first tab becomes active without being asked for";
    EXPECT_EQ(0, h.tabs.GetActiveTab());

    struct Case {
        const char* what;
        int32_t refuse;
        int32_t click;
        int32_t activeAfter;
        std::vector<SeenMessage> messages;
    };
    const std::vector<Case> cases = {
        {"refused", 1, 1, 0, {{kTabActivatingMessage, 1, self}}},
        {"allowed", -1, 1, 1, {{kTabActivatingMessage, 1, self}, {kTabActivatedMessage, 1, self}}},
        {"the active tab again", -1, 1, 1, {}},
    };
    // The cases share one host, and each starts where the last ended. The refused click leaves tab
    // 0 active, the allowed one moves to 1, and the third clicks 1 again and sends nothing.
    for (const Case& c : cases) {
        h.host.seen.clear();
        h.host.refuse = c.refuse;
        h.Click(c.click);
        EXPECT_EQ(c.activeAfter, h.tabs.GetActiveTab()) << c.what;
        EXPECT_EQ(c.messages, h.host.seen) << c.what;
    }

    // A disabled tab ignores clicks and keeps its place; enabling it again works at once.
    h.host.seen.clear();
    EXPECT_TRUE(h.tabs.SetEnableTab(0, false));
    // There are only tabs 0 and 1, so index 2 is rejected.
    EXPECT_FALSE(h.tabs.SetEnableTab(2, false));
    h.Click(0);
    EXPECT_EQ(1, h.tabs.GetActiveTab());
    EXPECT_TRUE(h.host.seen.empty());
    EXPECT_EQ((std::vector<std::string>{"成行", "指値"}), h.Labels());
    h.tabs.SetEnableTab(0, true);
    h.Click(0);
    EXPECT_EQ(0, h.tabs.GetActiveTab());

    // Activation without the parent: no message at all.
    h.host.seen.clear();
    EXPECT_TRUE(h.tabs.SetActiveTabOnly(1));
    // An index past the end returns false and leaves tab 1 active.
    EXPECT_FALSE(h.tabs.SetActiveTabOnly(5));
    EXPECT_EQ(1, h.tabs.GetActiveTab());
    EXPECT_TRUE(h.host.seen.empty());
}

TEST(CKXTabCtrl, RemovingTabsChoosesTheNextActiveTab) {
    struct Case {
        const char* what;
        int32_t active;
        int32_t remove;
        int32_t activeAfter;
        const char* activeLabelAfter;
    };
    const std::vector<Case> cases = {
        {"the active last tab", 2, 2, 1, "b"},
        {"the active middle tab: the next one", 1, 1, 1, "c"},
        {"a tab before the active one: the active tab stays", 2, 0, 1, "c"},
        {"a tab after the active one", 0, 2, 0, "a"},
    };
    for (const Case& c : cases) {
        // A fresh host for each case, since removing a tab renumbers those after it.
        TabHost h;
        h.Add({"a", "b", "c"}, true);
        ASSERT_TRUE(h.tabs.SetActiveTab(c.active));
        h.host.seen.clear();
        EXPECT_TRUE(h.tabs.RemoveTab(c.remove));
        EXPECT_EQ(c.activeAfter, h.tabs.GetActiveTab()) << c.what;
        EXPECT_EQ(c.activeLabelAfter, h.tabs.GetTabLabel(h.tabs.GetActiveTab())) << c.what;
        // One message is expected after each removal, even when the same tab stays active, because
        // its index may have changed. With c active at 2, removing a leaves c active at 1, and the
        // parent is told 1.
        const auto told = h.host.Of(kTabActivatedMessage);
        ASSERT_EQ(1u, told.size()) << c.what;
        EXPECT_EQ(static_cast<platform::WParam>(c.activeAfter), told[0].wParam) << c.what;
    }
    TabHost h;
    h.Add({"only"});
    h.host.seen.clear();
    // The only tab is at 0, so index 1 fails and sends nothing; the single message counted below
    // comes from the second call.
    EXPECT_FALSE(h.tabs.RemoveTab(1));
    EXPECT_TRUE(h.tabs.RemoveTab(0));
    EXPECT_EQ(-1, h.tabs.GetActiveTab());
    ASSERT_EQ(1u, h.host.Of(kTabActivatedMessage).size());
    // With no tab left the active index is -1, which reaches the parent converted to the type of
    // wParam. The expected value needs the same conversion.
    EXPECT_EQ(static_cast<platform::WParam>(-1), h.host.Of(kTabActivatedMessage)[0].wParam);
}

TEST(CKXTabCtrl, HidingTheActiveTabActivatesItsNearestVisibleNeighbour) {
    struct Case {
        const char* what;
        std::vector<int32_t> hiddenFirst;
        int32_t active;
        int32_t hide;
        int32_t activeAfter;
    };
    // The search goes back first and forward only if nothing visible lies before. With tab 1
    // hidden and 2 active, hiding 2 passes over 1 and ends at 0.
    const std::vector<Case> cases = {
        {"the one before", {}, 2, 2, 1},
        {"past a hidden one before", {1}, 2, 2, 0},
        {"the one after when none before is visible", {}, 0, 0, 1},
        {"an inactive tab: the active one stays", {}, 1, 3, 1},
    };
    for (const Case& c : cases) {
        TabHost h;
        h.Add({"a", "b", "c", "d"}, true);
        // Done while tab 0, active since it was added, is still the active one, so hiding tab 1
        // does not move the activation.
        for (int32_t i : c.hiddenFirst)
            h.tabs.ShowTab(i, false);
        ASSERT_TRUE(h.tabs.SetActiveTab(c.active)) << c.what;
        EXPECT_TRUE(h.tabs.ShowTab(c.hide, false)) << c.what;
        EXPECT_EQ(c.activeAfter, h.tabs.GetActiveTab()) << c.what;
        Rect hidden;
        h.tabs.GetTabRect(c.hide, hidden);
        // A hidden tab keeps its index but has an empty rectangle.
        EXPECT_TRUE(hidden.isEmpty()) << c.what;
        // The tabs start at x = 2, so x = 1 must hit none of them, the hidden one included.
        EXPECT_EQ(-1, h.tabs.GetTabFromPoint({1, 10})) << c.what;
        // Shown again, it takes its place back and can be activated.
        EXPECT_TRUE(h.tabs.ShowTab(c.hide, true, true, true)) << c.what;
        // Hiding did not renumber the tabs, so the tab comes back under its old index and becomes
        // active.
        EXPECT_EQ(c.hide, h.tabs.GetActiveTab()) << c.what;
    }
}

TEST(CKXTabCtrl, TabWidthsFollowLabelMinimumWidthAndActiveCloseButton) {
    // Labels of 42 and 120 pixels (7 and 20 characters of 6 pixels); tabs 17 pixels high.
    TabHost h(CKXTabCtrl::STYLE_3D_SCROLLED, 800);
    h.Add({"abcdefg", std::string(20, 'x'), "ab"});
    // Only the active tab makes room for a close button, so the third width alone changes in the
    // last case.
    h.tabs.SetActiveTabOnly(2);
    // An ASSERT, because the widths and the close button below are worked out from this height.
    ASSERT_EQ(17, h.tabs.GetTabsHeight());
    struct Case {
        const char* what;
        int32_t minWidth;
        bool closeButton;
        std::vector<int32_t> widths;
    };
    // The minimum applies to the label, before the 12 pixels are added: 42 becomes 92 and gives
    // 104, while 120 stays and gives 132. The button then adds 17 - 2 = 15 to the active tab, so
    // 104 becomes 119.
    const std::vector<Case> cases = {
        {"label + 12", 0, false, {54, 132, 24}},
        {"minimum width 92", 92, false, {104, 132, 104}},
        {"active tab with its close button: + tabs height - 2", 92, true, {104, 132, 119}},
    };
    for (const Case& c : cases) {
        h.tabs.SetTabMinWidth(c.minWidth);
        h.tabs.EnableActiveTabCloseButton(c.closeButton);
        std::vector<int32_t> widths;
        for (int32_t i = 0; i < 3; ++i)
            widths.push_back(h.tabs.GetTabFullWidth(i));
        EXPECT_EQ(c.widths, widths) << c.what;
    }
    // Side by side from the tab area's left edge, 1 pixel apart, 2 pixels down at the top.
    std::vector<Rect> rects(3);
    for (int32_t i = 0; i < 3; ++i)
        h.tabs.GetTabRect(i, rects[i]);
    // These rectangles use the settings of the last case: 2 + 104 = 106, then 107 + 132 = 239,
    // then 240 + 119 = 359.
    EXPECT_EQ((Rect{2, 2, 106, 17}), rects[0]);
    EXPECT_EQ((Rect{107, 2, 239, 17}), rects[1]);
    // The close button follows from this rectangle. The tab is 15 high, and 2 off at each end
    // leaves 11, so the square runs from 346 to 357. Its top is 2 + 2 + 1 = 5.
    EXPECT_EQ((Rect{240, 2, 359, 17}), rects[2]);
    // The close button: a square of the tab's height at its right end, inset by 2, 1 pixel down.
    EXPECT_EQ((Rect{346, 5, 357, 16}), h.tabs.GetActiveTabCloseRect());
}

TEST(CKXTabCtrl, ScrollButtonsAppearOnlyWhileTheTabsDoNotFit) {
    TabHost h(CKXTabCtrl::STYLE_3D_SCROLLED, 300);
    // Ten characters give 60 + 12 = 72. Two such tabs with their gap end at 2 + 72 + 1 + 72 = 147,
    // well inside the area.
    h.Add({"aaaaaaaaaa", "bbbbbbbbbb"});  // 72 pixels each
    CKXTabButton* back = h.tabs.GetButton(CKXTabButton::kBack);
    CKXTabButton* forward = h.tabs.GetButton(CKXTabButton::kForward);
    ASSERT_TRUE(back && forward);
    EXPECT_TRUE(back->isHidden());
    EXPECT_EQ(298, h.tabs.GetTabArea().right);

    h.Add({"cccccccccc", "dddddddddd"});
    EXPECT_FALSE(back->isHidden());
    EXPECT_FALSE(forward->isHidden());
    // Two buttons of 13 pixels (tabs height - 4), 3 pixels apart, at the right end.
    EXPECT_EQ(298 - 2 * 16, h.tabs.GetTabArea().right);
    // The first button starts 1 pixel after the tab area's new end at 266, and 267 + 13 = 280.
    EXPECT_EQ((Rect{267, 2, 280, 15}), WindowRectInParent(back));
    // At offset 0 there is nothing to scroll back to.
    EXPECT_FALSE(back->isEnabled());

    // The furthest useful offset is the part of the tabs that the area cannot show.
    const int32_t largest = h.tabs.GetTotalTabsWidth() - h.tabs.GetTabArea().width();
    forward->click();
    EXPECT_EQ(20, h.tabs.GetScrollOffset());
    EXPECT_TRUE(back->isEnabled());
    // Far more than there is to scroll, so the offset must stop at the largest one, and the
    // forward button goes off there.
    h.tabs.Scroll(1000);
    EXPECT_EQ(largest, h.tabs.GetScrollOffset());
    EXPECT_FALSE(forward->isEnabled());
    // Activating a tab scrolls it into view, just far enough.
    h.tabs.SetActiveTab(1);
    // Tab 0 was active from the start, so tab 1 is chosen first to make this a real change of tab.
    h.tabs.SetActiveTab(0);
    EXPECT_EQ(0, h.tabs.GetScrollOffset());
    h.tabs.SetActiveTab(3);
    Rect last;
    h.tabs.GetTabRect(3, last);
    EXPECT_EQ(h.tabs.GetTabArea().right, last.right);
    // Unscrolled, the last tab ends at 2 + 3 * 73 + 72 = 293, where 73 is a tab and its gap. The
    // area ends at 266, so an offset of 27 brings it just into view.
    EXPECT_EQ(2 + 3 * 73 + 72 - 266, h.tabs.GetScrollOffset());
}

TEST(CKXTabCtrl, TabsShrinkToFitInThePlainLook) {
    TabHost h(CKXTabCtrl::STYLE_3D, 204);                       // tab area 200 pixels
    h.Add({"ab", std::string(30, 'x'), std::string(30, 'y')});  // full widths 24, 192, 192
    // share = 200 / 3 - 1 = 65; the short tab leaves 41 to the two others: 65 + 20 = 85.
    std::vector<Rect> rects(3);
    for (int32_t i = 0; i < 3; ++i)
        h.tabs.GetTabRect(i, rects[i]);
    // The short tab keeps its 24 pixels and the others get 85 each: 2 + 24 = 26, 27 + 85 = 112,
    // 113 + 85 = 198. The whole-number divisions leave 3 pixels of the area unused.
    EXPECT_EQ((Rect{2, 2, 26, 17}), rects[0]);
    EXPECT_EQ((Rect{27, 2, 112, 17}), rects[1]);
    EXPECT_EQ((Rect{113, 2, 198, 17}), rects[2]);
}

TEST(CKXTabCtrl, DraggingATabSendsItsOldAndNewPlaceWithoutMovingThePointer) {
    TabHost h;
    h.tabs.EnableTabDragNotify(true);
    h.Add({"one", "two", "six", "ten"}, true);
    const QPoint pointerBefore = QCursor::pos();
    // The press alone starts the drag, before the pointer has moved.
    h.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, h.Centre(2));
    EXPECT_TRUE(h.tabs.IsDragging());
    h.Mouse(QEvent::MouseMove, Qt::LeftButton, h.Centre(1));
    h.Mouse(QEvent::MouseMove, Qt::LeftButton, h.Centre(0));
    EXPECT_EQ(pointerBefore, QCursor::pos());
    // Clears whatever the press and the moves sent, so the comparison below shows what the release
    // alone reports.
    h.host.seen.clear();
    h.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, h.Centre(0));
    // One message covers the whole drag, though the tab passed over two places: wParam is the
    // index it started from, 2, and lParam the one it ended at, 0.
    EXPECT_EQ((std::vector<SeenMessage>{{kTabMovedMessage, 2, 0}}), h.host.seen);
    EXPECT_EQ((std::vector<std::string>{"six", "one", "two", "ten"}), h.Labels());
    // The dragged tab is the active one, and its index follows it to the front.
    EXPECT_EQ(0, h.tabs.GetActiveTab());
    EXPECT_FALSE(h.tabs.IsDragging());

    // A narrow tab dragged onto a wide one swaps only once the pointer has gone far enough that
    // it would still be over the dragged tab, so it never swaps back and forth.
    TabHost w;
    w.tabs.EnableTabDragNotify(true);
    w.Add({"a", std::string(20, 'w')});
    Rect wide;
    // Before the swap the narrow tab spans 2 to 20 and the wide one 21 to 153. After it the narrow
    // one would span 135 to 153. So x = 23 is too early, x = 150 swaps them, and x = 148 is still
    // over the narrow tab and does not swap them back.
    w.tabs.GetTabRect(1, wide);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, w.Centre(0));
    w.Mouse(QEvent::MouseMove, Qt::LeftButton, {wide.left + 2, 10});
    EXPECT_EQ((std::vector<std::string>{"a", std::string(20, 'w')}), w.Labels());
    w.Mouse(QEvent::MouseMove, Qt::LeftButton, {wide.right - 3, 10});
    EXPECT_EQ((std::vector<std::string>{std::string(20, 'w'), "a"}), w.Labels());
    w.Mouse(QEvent::MouseMove, Qt::LeftButton, {wide.right - 5, 10});
    EXPECT_EQ((std::vector<std::string>{std::string(20, 'w'), "a"}), w.Labels());
    w.host.seen.clear();
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {wide.right - 5, 10});
    EXPECT_EQ((std::vector<SeenMessage>{{kTabMovedMessage, 0, 1}}), w.host.seen);
}

TEST(CKXTabCtrl, RightClickMenuSendsTheCommandToTheTabsWindow) {
    struct Case {
        // The menu entry the scripted runner picks; 0 stands for closing the menu without a
        // choice, and nothing is sent then.
        int32_t choice;
        std::vector<SeenMessage> toWindow;
    };
    const std::vector<Case> cases = {
        {kTabMenuMove, {{kSysCommandMessage, kSysCommandMove, 0}}},
        {kTabMenuMinimize, {{kSysCommandMessage, kSysCommandMinimize, 0}}},
        {kTabMenuClose, {{kCloseMessage, 0, 0}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        TabHost h;
        // The menu belongs to tabs with this button switched on, as the end of the test shows.
        h.tabs.EnableActiveTabCloseButton(true);
        h.Add({"USD/JPY", "EUR/JPY"}, true);
        ScriptedPopupMenuRunner script;
        // Declared after the runner it is given, so it is destroyed first.
        ScopedPopupMenuRunner scope(script);
        // Set before the press, because the menu is opened and answered while the press is being
        // handled.
        script.chooseNext(c.choice);
        h.Mouse(QEvent::MouseButtonPress, Qt::RightButton, h.Centre(1));
        ASSERT_EQ(1u, script.shown().size()) << c.choice;
        EXPECT_EQ((std::vector<std::string>{"移動", "最小化", "閉じる"}), script.shown()[0].items);
        // Tab 1 was clicked while tab 0 is active, so this shows that the command goes to the
        // clicked tab's window and not to the active one's.
        EXPECT_EQ(c.toWindow, h.windows[1]->seen) << c.choice;
        EXPECT_TRUE(h.windows[0]->seen.empty()) << c.choice;
        EXPECT_EQ(0, h.tabs.GetActiveTab()) << "a right click does not activate";
    }
    // Without the active-tab close button there is no menu.
    TabHost h;
    h.Add({"USD/JPY"}, true);
    ScriptedPopupMenuRunner script;
    ScopedPopupMenuRunner scope(script);
    h.Mouse(QEvent::MouseButtonPress, Qt::RightButton, h.Centre(0));
    EXPECT_TRUE(script.shown().empty());
}

TEST(CKXTabCtrl, ReleaseOnTheActiveTabsCloseButtonAsksItsWindowToClose) {
    TabHost h;
    h.tabs.EnableActiveTabCloseButton(true);
    h.Add({"USD/JPY", "EUR/JPY"}, true);
    // Tab 0 became active when it was added, so the button is on its tab and its window is the one
    // asked to close.
    const Rect close = h.tabs.GetActiveTabCloseRect();
    const Point inside{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
    h.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, inside);
    // Leaving the button before the release cancels the close, as with an ordinary push button.
    h.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {close.right + 30, inside.y});
    EXPECT_TRUE(h.windows[0]->seen.empty()) << "released outside the button";
    h.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, inside);
    h.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, inside);
    EXPECT_EQ((std::vector<SeenMessage>{{kCloseMessage, 0, 0}}), h.windows[0]->seen);
}

TEST(CKXTabCtrl, ControlPageUpAndDownCycleThroughUsableTabs) {
    TabHost h;
    h.Add({"a", "b", "c", "d"}, true);
    // With tab 2 hidden and tab 3 disabled, only 0 and 1 can be reached, so each step has to pass
    // over both others in one direction.
    h.tabs.ShowTab(2, false);
    h.tabs.SetEnableTab(3, false);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t activeAfter;
    };
    const std::vector<Step> steps = {
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},  // past hidden 2 and disabled 3: wraps
        {Qt::Key_PageUp, Qt::ControlModifier, 1},    // wraps backwards past 3 and 2
        {Qt::Key_PageUp, Qt::NoModifier, 1},         // without Control: nothing
    };
    // The steps build on each other: the active tab goes from 0 to 1, back to 0, to 1 again, and
    // then stays.
    for (const Step& s : steps) {
        h.host.seen.clear();
        QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers);
        QCoreApplication::sendEvent(&h.tabs, &press);
        EXPECT_EQ(s.activeAfter, h.tabs.GetActiveTab());
        // Only the activated message is expected. Unlike a click, the keyboard does not ask the
        // parent first, so the parent cannot refuse.
        if (s.modifiers == Qt::ControlModifier)
            EXPECT_EQ((std::vector<SeenMessage>{{kTabActivatedMessage,
                                                 static_cast<platform::WParam>(s.activeAfter),
                                                 static_cast<platform::LParam>(h.tabs.handle())}}),
                      h.host.seen);
        else
            EXPECT_TRUE(h.host.seen.empty());
    }
}

TEST(CKXTabCtrl, DrawsTabsInThemeColoursWithTheActiveTabLast) {
    TabHost h;
    CThemeManager* themes = ThemeManager();
    h.tabs.SetCenterLabels(true);
    h.Add({"成行", "指値", "逆指値"});
    h.tabs.SetActiveTabOnly(1);
    h.tabs.SetEnableTab(2, false);

    RecordingContext dc(ClientRectOf(&h.tabs), FixedMeasure());
    h.tabs.Draw(dc);
    const auto fills = dc.callsOf<FillRectCall>();
    // The area's background and a face for each of the three tabs make four fills at the least.
    // The ASSERT also guards the access to the first one.
    ASSERT_GE(fills.size(), 4u);
    EXPECT_EQ((FillRectCall{ClientRectOf(&h.tabs), themes->GetColor(81)}), fills[0]);
    const auto texts = dc.callsOf<TextCall>();
    ASSERT_EQ(3u, texts.size());
    // One label in drawing order. Colour 88 is for the disabled tab's text, 85 for an inactive tab
    // that can be used, and 83 for the active tab.
    struct Label {
        const char* text;
        ColorRef color;
        int32_t weight;
    };
    // Inactive tabs from last to first, then the active one in bold.
    const std::vector<Label> labels = {
        {"逆指値", themes->GetColor(88), kWeightNormal},
        {"成行", themes->GetColor(85), kWeightNormal},
        {"指値", themes->GetColor(83), 700},
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, texts[i].text);
        EXPECT_EQ(labels[i].color, texts[i].textColor) << labels[i].text;
        EXPECT_EQ(labels[i].weight, texts[i].font.weight) << labels[i].text;
        EXPECT_NE(
            0u, static_cast<uint32_t>(texts[i].format) & static_cast<uint32_t>(TextFormat::Center));
    }
    // Each tab's face: inactive ones in colour 86 and 2 pixels lower, the active one in 84.
    Rect active;
    h.tabs.GetTabRect(1, active);
    // The face is looked for anywhere in the list, so other fills between the faces do not matter.
    EXPECT_NE(std::find(fills.begin(), fills.end(), FillRectCall{active, themes->GetColor(84)}),
              fills.end());
    Rect first;
    h.tabs.GetTabRect(0, first);
    // The control draws an inactive face 2 pixels below the top that GetTabRect reports, so the
    // expected rectangle is adjusted here.
    first.top += 2;
    EXPECT_NE(std::find(fills.begin(), fills.end(), FillRectCall{first, themes->GetColor(86)}),
              fills.end());

    // The screen tab bar's own tab-area colour; the theme message recolours.
    h.tabs.SetTabAreaColorIndex(87);
    CColorInfo info{};
    // The theme to draw in comes with the message as lParam, 1. The test does not switch the
    // manager itself, so the expected colours name theme 1.
    SendToWidget(&h.tabs, kThemeChangeMessage, reinterpret_cast<platform::WParam>(&info), 1);
    RecordingContext dark(ClientRectOf(&h.tabs), FixedMeasure());
    h.tabs.Draw(dark);
    EXPECT_EQ(themes->GetColor(87, 1), dark.callsOf<FillRectCall>()[0].color);
    // The active tab's text is drawn last, so it is the third call.
    EXPECT_EQ(themes->GetColor(83, 1), dark.callsOf<TextCall>()[2].textColor);
}

TEST(CKXTabCtrl, RenameAndTooltipAskTheParent) {
    TabHost h;
    h.Add({"成行", "指値"});
    h.host.refusedLabel = "禁止";
    struct Case {
        const char* label;
        bool accepted;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"IFD", true, "IFD"},
        {"禁止", false, "IFD"},  // refused by the parent
        {"", false, "IFD"},      // an empty label is never offered
    };
    // The cases run in order on the same tab. The first leaves it named IFD, and the two refused
    // ones must leave that name in place.
    for (const Case& c : cases) {
        h.host.seen.clear();
        EXPECT_EQ(c.accepted, h.tabs.RenameTab(1, c.label)) << c.label;
        EXPECT_EQ(c.after, h.tabs.GetTabLabel(1)) << c.label;
        // The condition is true for a label with at least one character. For the empty one the
        // control answers by itself and the parent gets no message.
        EXPECT_EQ(*c.label ? 1u : 0u, h.host.Of(kTabRenameMessage).size()) << c.label;
    }
    EXPECT_FALSE(h.tabs.RenameTab(2, "x"));

    // The tooltip of a tab is the parent's text; outside the tabs the parent is not asked.
    h.host.tooltip = "成行注文";
    const Point over = h.Centre(0);
    h.host.seen.clear();
    // 10 pixels from the right end of the 600-pixel strip, beyond both tabs.
    QHelpEvent outside(QEvent::ToolTip, QPoint(590, 10), h.tabs.mapToGlobal(QPoint(590, 10)));
    QCoreApplication::sendEvent(&h.tabs, &outside);
    EXPECT_TRUE(h.host.Of(kTabToolTipMessage).empty());
    QHelpEvent help(QEvent::ToolTip, QPoint(over.x, over.y),
                    h.tabs.mapToGlobal(QPoint(over.x, over.y)));
    QCoreApplication::sendEvent(&h.tabs, &help);
    EXPECT_EQ(1u, h.host.Of(kTabToolTipMessage).size());
    EXPECT_EQ(QStringLiteral("成行注文"), QToolTip::text());
    // Qt keeps one tooltip for the whole application, so it is taken down before the next test.
    QToolTip::hideText();
}

TEST(CKXTabCtrl, TabsGrowWithTheUsersFontSizeOnTheSetFontMessage) {
    TabHost h;
    // Each font measures as high as its em size + 3.
    static std::map<int32_t, std::unique_ptr<FixedPitchMeasurer>> byHeight;
    // The control is handed a reference, so each measurer is made once per height and kept in a
    // static map, where it stays valid. The height is made positive because Windows gives an em
    // size as a negative height.
    h.tabs.SetMeasurerSource([](const LogicalFont& font) -> const TextMeasurer& {
        auto& measure = byHeight[font.height];
        if (!measure)
            measure = std::make_unique<FixedPitchMeasurer>(6, std::abs(font.height) + 3);
        return *measure;
    });
    struct Case {
        int32_t fontEntry;
        int32_t tabsHeight;
    };
    // 9 points (the GUI font's size too) is a 12-pixel em, 11 points a 15-pixel one; a smaller
    // font than the GUI font keeps the GUI font's height.
    const std::vector<Case> cases = {{2, 12 + 3 + 5}, {0, 15 + 3 + 5}, {3, 12 + 3 + 5}};
    // The tab height is the em size, plus the measurer's 3, plus 5 around the text: 20, then 23
    // for the larger font, then 20 again. The last case also shows that the tabs shrink back.
    for (const Case& c : cases) {
        FontManager()->ChangeFont(c.fontEntry);
        // The control takes up the new font from the message, which carries the font's handle and
        // the chosen entry, so the manager has to be changed first.
        SendToWidget(&h.tabs, kSetFontMessage, FontManager()->GetFontObject()->handle(),
                     SetFontLParam(true, c.fontEntry));
        EXPECT_EQ(c.tabsHeight, h.tabs.GetTabsHeight()) << c.fontEntry;
    }
    // The font manager outlives this test, so the 9-point entry is put back for those that follow.
    FontManager()->ChangeFont(2);
}

// Before, the strip took no drag at all: the user could not bring a screen to the front by
// dragging data over its tab.
TEST(CKXTabCtrl, DataDraggedOverATabActivatesItWithoutBeingDropped) {
    TabHost h;
    h.Add({"成行", "指値", "逆指値", "IFD"});
    h.tabs.SetEnableTab(3, false);
    h.host.show();
    const auto self = static_cast<platform::LParam>(h.tabs.handle());
    QMimeData data;
    data.setText("USD/JPY");
    // Looks the tab up when called, so the path uses the layout at that moment.
    const auto at = [&](int32_t index) {
        const Point c = h.Centre(index);
        return QPoint(c.x, c.y);
    };
    struct Case {
        const char* what;
        std::vector<int32_t> path;  // tabs the data passes over
        int32_t refuse;
        int32_t activeAfter;
        std::vector<SeenMessage> messages;
    };
    const std::vector<Case> cases = {
        {"over a tab",
         {1},
         -1,
         1,
         {{kTabActivatingMessage, 1, self}, {kTabActivatedMessage, 1, self}}},
        {"across two tabs, each in turn",
         {0, 2},
         -1,
         2,
         {{kTabActivatingMessage, 0, self},
          {kTabActivatedMessage, 0, self},
          {kTabActivatingMessage, 2, self},
          {kTabActivatedMessage, 2, self}}},
        // Each report of the drag over the tab asks again: the enter and the move after it.
        {"refused by the parent",
         {1},
         1,
         2,
         {{kTabActivatingMessage, 1, self}, {kTabActivatingMessage, 1, self}}},
        {"over a disabled tab", {3}, -1, 2, {}},
        {"over the active tab", {2}, -1, 2, {}},
    };
    // All cases share one host, so the active tab runs 0, 1, then 0 and 2 in the second case, and
    // stays at 2. Where the parent agrees, later reports over the same tab find it active and send
    // nothing, so one pair of messages per tab is enough.
    for (const Case& c : cases) {
        h.host.seen.clear();
        h.host.refuse = c.refuse;
        std::vector<QPoint> path;
        for (int32_t index : c.path)
            path.push_back(at(index));
        // The drag ends with no action although tabs were activated on the way, so the source of
        // the data sees that nothing was taken.
        EXPECT_EQ(Qt::IgnoreAction, kxtest::DragAcross(&h.tabs, path, data))
            << c.what << ": the strip takes no drop";
        EXPECT_EQ(c.activeAfter, h.tabs.GetActiveTab()) << c.what;
        EXPECT_EQ(c.messages, h.host.seen) << c.what;
    }
}

// A widget under the strip that records the mouse events it gets, at which points.
class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    // The points are in this widget's own coordinates, so the log also shows whether the strip
    // translated them.
    std::vector<std::pair<QEvent::Type, QPoint>> events;

protected:
    // The base class is not called, so the event stays accepted and Qt does not pass it on to the
    // parent.
    void mousePressEvent(QMouseEvent* e) override { Record(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Record(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Record(e); }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Moves without a button held are left out, so the log holds drags only.
        if (e->buttons() != Qt::NoButton)
            Record(e);
    }

private:
    void Record(QMouseEvent* e) { events.emplace_back(e->type(), e->position().toPoint()); }
};

// Before, a press on the strip beside the tabs went nowhere, so what lay under the strip could
// not be clicked there.
TEST(CKXTabCtrl, APressBesideTheTabsGoesToTheWindowUnderTheStrip) {
    TabHost h;
    h.Add({"成行", "指値"});
    auto* under = new PressRecorder(&h.host);
    // Covers the right half of the strip, so the strip's point (450, 12) is (150, 12) here.
    under->setGeometry(300, 0, 300, 40);
    // A new child is placed on top of its siblings, so it has to be lowered to lie under the
    // strip.
    under->lower();
    under->show();
    h.host.show();
    h.host.seen.clear();

    // Beside the tabs: the press, the drag and the release reach the window under the strip at
    // its own coordinates; the tabs stay as they were.
    const QPoint beside(450, 12);
    kxtest::MousePress(&h.tabs, beside);
    kxtest::MouseMove(&h.tabs, beside + QPoint(5, 1));
    kxtest::MouseRelease(&h.tabs, beside + QPoint(5, 1));
    using E = std::pair<QEvent::Type, QPoint>;
    // The move and the release are at (455, 13) on the strip, which is (155, 13) here after taking
    // off the 300.
    EXPECT_EQ((std::vector<E>{{QEvent::MouseButtonPress, {150, 12}},
                              {QEvent::MouseMove, {155, 13}},
                              {QEvent::MouseButtonRelease, {155, 13}}}),
              under->events);
    EXPECT_EQ(0, h.tabs.GetActiveTab());
    EXPECT_TRUE(h.host.seen.empty());

    // A double click there is passed on as one.
    under->events.clear();
    kxtest::MouseDoubleClick(&h.tabs, beside);
    // A double click is made of press, release, double click and release, so the third event is
    // the one to check.
    ASSERT_EQ(4u, under->events.size());
    EXPECT_EQ(QEvent::MouseButtonDblClick, under->events[2].first);

    // A press on a tab stays with the strip.
    under->events.clear();
    const Point tab = h.Centre(1);
    kxtest::MouseClick(&h.tabs, {tab.x, tab.y});
    EXPECT_EQ(1, h.tabs.GetActiveTab());
    EXPECT_TRUE(under->events.empty());
}

TEST(CKXTabCtrl, RefusesTheLooksNoScreenUses) {
    ShippedThemes(0);
    QWidget host;
    for (int32_t style : {1, 2, 4, 5, 6, 7, 9}) {
        // A new control for each style, so that a refusal cannot come from an earlier Create on
        // the same object.
        CKXTabCtrl tabs;
        EXPECT_FALSE(tabs.Create(static_cast<CKXTabCtrl::Style>(style), {0, 0, 100, 20}, &host, 1))
            << style;
    }
}

}  // namespace
