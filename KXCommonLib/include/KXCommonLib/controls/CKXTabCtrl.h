#pragma once
// The themed tab control of the screens: the main frame's screen tab bar (one tab per open
// screen, with a close button on the active tab, a right-click menu for the tab's window and
// scroll buttons when the tabs do not fit) and the order entry screen's order-type strip
// (label-only tabs, single tabs disabled).
//
// Two looks: k3D (the tabs shrink to fit) and k3DScroll (the tabs keep their width and the strip
// scrolls by 20 pixels with the back and forward buttons). Tab widths: the label in the font
// manager's current font (bold for the active tab while bold active tab is on), at least the
// minimum width, plus 12 pixels; the active tab with its close button is (tabs height - 2) wider.
// Colours come from the theme table: tab area (index 81 unless set), body (82), tabs (85 text,
// 86 background), active tab (83, 84), text of a disabled tab (88).
//
// Keyboard: Control with Page Up or Page Down activates the previous or next visible, enabled
// tab (wrapping around), focuses its window and sends kTabActivatedMessage.
// A left press or double click that is not on a tab (the empty strip, the body) is passed on to
// the window under the control at that point, with the motion and the release that follow it,
// so what lies under the strip stays usable.
// The right-click menu (active-tab close button on) runs through the current pop-up menu runner
// and carries the chosen command out at once (OnRClickMenu). UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QAbstractButton>
#include <array>
#include <memory>

#include "KXCommonLib/controls/CKXBaseTabCtrl.h"
#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

// The commands of the right-click menu over a tab.
inline constexpr int32_t kTabMenuMove = 37000;
inline constexpr int32_t kTabMenuMinimize = 37001;
inline constexpr int32_t kTabMenuClose = 37002;

// A scroll or close button of the tab strip: the tabs' face, sunken while pressed, raised
// otherwise; the glyph in the tabs' text colour (the disabled tab colour while disabled).
class CKXTabButton : public QAbstractButton {
public:
    enum Glyph : int32_t { kBack, kForward, kClose };
    CKXTabButton(QWidget* parent, Glyph glyph);
    Glyph glyph() const { return glyph_; }
    void SetColors(platform::ui::ColorRef face, platform::ui::ColorRef ink,
                   platform::ui::ColorRef disabledInk);
    void Draw(platform::ui::DrawingContext& dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
    platform::ui::ColorRef face_ =
        platform::ui::GetSystemColor(platform::ui::SystemColor::ButtonFace);
    platform::ui::ColorRef ink_ =
        platform::ui::GetSystemColor(platform::ui::SystemColor::ButtonText);
    platform::ui::ColorRef disabledInk_ =
        platform::ui::GetSystemColor(platform::ui::SystemColor::GrayText);
};

class CKXTabCtrl : public CKXBaseTabCtrl {
public:
    enum Style : int32_t { STYLE_3D = 0, STYLE_3D_SCROLLED = 3 };

    // Gives the activated tab's window the focus.
    static bool m_bEnableActivate;

    explicit CKXTabCtrl(QWidget* parent = nullptr);
    ~CKXTabCtrl() override;

    // Makes the control a visible child of parent at rect with the control id. Only the two looks
    // above are drawn; any other style is refused (false).
    bool Create(Style style, const platform::ui::Rect& rect, QWidget* parent, int32_t id,
                Location location = LOCATION_BOTTOM, bool closeButton = false);

    // Theme colours of theme (-1 current); does not repaint.
    void ChangeTheme(int32_t theme);
    void SetTabAreaColorIndex(int16_t index) { tabAreaIndex_ = index; }
    void SetBodyColorIndex(int16_t index) { bodyIndex_ = index; }
    int16_t GetBodyColor() const { return bodyIndex_; }
    platform::ui::ColorRef GetBodyColorREF() const { return bodyColor_; }

    void EnableActiveTabCloseButton(bool enable = true);
    bool IsActiveTabCloseButton() const { return activeTabClose_; }
    void SetActiveTabBoldFont(bool bold = true);
    bool IsActiveTabBoldFont() const { return boldActive_; }
    void SetTabMinWidth(int32_t width);
    void SetTabMaxWidth(int32_t width);
    int32_t GetTabMaxWidth() const { return maxWidth_; }
    // False for an index out of range; does not repaint.
    bool SetEnableTab(int32_t index, bool enable);

    bool SetActiveTab(int32_t index) override;
    // Makes the tab active and repaints: no message to the parent, no window shown or hidden.
    bool SetActiveTabOnly(int32_t index);
    void EnsureVisible(int32_t index);
    void OnRClickMenu(uint32_t command);

    // 0: the height from the fonts and images.
    void SetTabsHeight(int32_t height) override;
    void RecalcLayout() override;
    int32_t GetTabFromPoint(platform::ui::Point point) const override;
    const platform::ui::Rect& GetTabArea() const { return tabArea_; }
    const platform::ui::Rect& GetWndArea() const { return wndArea_; }
    bool IsPtInTabArea(platform::ui::Point point) const { return tabArea_.contains(point); }
    Style GetStyle() const { return style_; }
    int32_t GetScrollOffset() const { return scrollOffset_; }
    int32_t GetTotalTabsWidth() const { return totalTabsWidth_; }
    const platform::ui::Rect& GetActiveTabCloseRect() const { return closeRect_; }
    // Back, forward and close buttons of the strip; null when the style has none.
    CKXTabButton* GetButton(CKXTabButton::Glyph glyph) const { return buttons_[glyph].get(); }
    void Scroll(int32_t pixels);

    // Draws the whole control into dc over its client rectangle.
    void Draw(platform::ui::DrawingContext& dc);

protected:
    platform::MessageResult OnMessage(platform::Message& message) override;
    void OnRightButtonDown(platform::ui::Point point) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The window under the control at a screen point: the topmost widget of the control's window
    // there, the control and what it holds left out; null when none.
    QWidget* WindowUnder(QPoint globalPoint) const;
    // Passes a mouse event on to the window a press outside the tabs went to.
    void Forward(const QMouseEvent* event);
    platform::ui::LogicalFont LabelFont(bool bold) const;
    void PlaceButtons(int32_t count, int32_t side);
    void ShrinkToFit(const std::vector<int32_t>& visible);
    void Draw3DTab(platform::ui::DrawingContext& dc, const CKXTabInfo& tab, bool active);
    void DrawCloseGlyph(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect,
                        platform::ui::ColorRef color);

    Style style_ = STYLE_3D;
    bool closeButton_ = false;
    std::array<std::unique_ptr<CKXTabButton>, 3> buttons_;
    int32_t scrollOffset_ = 0;
    int32_t totalTabsWidth_ = 0;
    int32_t maxWidth_ = 0;
    int32_t minWidth_ = 0;
    bool boldActive_ = true;
    bool activeTabClose_ = false;
    platform::ui::Rect tabArea_;
    platform::ui::Rect wndArea_;
    int16_t tabAreaIndex_ = 81;
    int16_t bodyIndex_ = 82;
    platform::ui::ColorRef tabAreaColor_ = platform::ui::kNoColor;
    platform::ui::ColorRef bodyColor_ = platform::ui::kNoColor;
    int32_t theme_ = -1;
    platform::ui::Point rightClickPoint_;
    // Where a press outside the tabs went; its motion and release follow it there.
    QPointer<QWidget> forwardTarget_;
};

#pragma GCC visibility pop
