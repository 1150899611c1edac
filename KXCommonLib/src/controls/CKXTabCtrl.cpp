/*
 * Lays out, paints and operates a strip of tabs along the top or bottom edge of the control, with
 * the rest left as the area for the tabs' windows. RecalcLayout derives the rectangles from the
 * tabs, fonts, active index and scroll offset; painting and hit testing only read them, so a
 * change to any of these must be followed by a new layout and then a repaint. When the tabs do not
 * fit, STYLE_3D narrows them, while STYLE_3D_SCROLLED moves them under back and forward buttons.
 * Left presses that miss the tabs are passed to the widget beneath.
 */
#include "KXCommonLib/controls/CKXTabCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "platform/core/Text.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// Disabled tabs draw their label in this theme colour.
constexpr int16_t kDisabledTabTextIndex = 88;
// Room the label keeps from the tab's edges.
constexpr int32_t kLabelMargin = 3;
// Added to each tab's width. Painting keeps kLabelMargin on both sides, 6 pixels in all, so a
// label without an image has 6 more to spare.
constexpr int32_t kLabelPadding = 12;
// Pixels moved by one click of back or forward, and by each repeat while the button is held.
constexpr int32_t kScrollStep = 20;
// The glyph square of the strip's buttons before it is capped by the tabs height.
constexpr int32_t kButtonSide = 13 + 6;

// a blended toward b by percent.
ColorRef Mix(ColorRef a, ColorRef b, int32_t percent) {
    // Works per channel in int, so the products do not overflow a byte. Blending 100 toward 255 by
    // 35 gives (6500 + 8925) / 100 = 154.
    auto part = [&](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>((x * (100 - percent) + y * percent) / 100);
    };
    return Rgb(part(RedOf(a), RedOf(b)), part(GreenOf(a), GreenOf(b)), part(BlueOf(a), BlueOf(b)));
}

int32_t WidthOf(const TextMeasurer& measure, std::string_view utf8) {
    return measure.width(platform::Utf8ToUtf16Lossy(utf8));
}

// The topmost visible widget at a point of parent (its own coordinates) leaving skip and what it
// holds out; parent itself when no child is there.
QWidget* TopmostAt(QWidget* parent, QPoint point, const QWidget* skip) {
    const QObjectList& children = parent->children();
    // Qt keeps children in stacking order with the topmost last, hence the walk from the end.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child == skip || child->isWindow() || child->isHidden() ||
            child->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            !child->geometry().contains(point))
            continue;
        // The point moves into the child's coordinates: (50, 40) in the parent is (40, 10) in a
        // child placed at (10, 30). The first child hit decides; siblings below it are not tried.
        return TopmostAt(child, point - child->pos(), skip);
    }
    return parent;
}

}  // namespace

// One switch for all tab controls: while it is false, SetActiveTab does not give the activated
// window the focus.
bool CKXTabCtrl::m_bEnableActivate = true;

// --- CKXTabButton --------------------------------------------------------------------------------

CKXTabButton::CKXTabButton(QWidget* parent, Glyph glyph) : QAbstractButton(parent), glyph_(glyph) {
    // A click on a strip button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Holding back or forward keeps emitting clicked, which keeps scrolling. Close must act once
    // per press, so it does not repeat.
    if (glyph != kClose) {
        setAutoRepeat(true);
        setAutoRepeatInterval(50);
    }
}

void CKXTabButton::SetColors(ColorRef face, ColorRef ink, ColorRef disabledInk) {
    face_ = face;
    ink_ = ink;
    disabledInk_ = disabledInk;
    update();
}

void CKXTabButton::Draw(DrawingContext& dc) {
    const Rect client = ClientRectOf(this);
    dc.fillRect(client, face_);
    // A pressed look comes from swapping the light and dark edges and shifting the glyph one pixel
    // right and down.
    const bool sunken = isDown() || isChecked();
    const ColorRef light = Mix(face_, Rgb(255, 255, 255), 35);
    const ColorRef shadow = Mix(face_, Rgb(0, 0, 0), 35);
    {
        ScopedPen pen(dc, Pen::solid(sunken ? shadow : light));
        dc.moveTo({client.left, client.bottom - 1});
        dc.lineTo({client.left, client.top});
        dc.lineTo({client.right, client.top});
    }
    {
        ScopedPen pen(dc, Pen::solid(sunken ? light : shadow));
        dc.moveTo({client.right - 1, client.top + 1});
        dc.lineTo({client.right - 1, client.bottom - 1});
        dc.lineTo({client.left, client.bottom - 1});
    }
    const Rect inner = client.deflatedBy(2, 2).offsetBy(sunken ? 1 : 0, sunken ? 1 : 0);
    const ColorRef ink = isEnabled() ? ink_ : disabledInk_;
    const int32_t cx = (inner.left + inner.right) / 2;
    const int32_t cy = (inner.top + inner.bottom) / 2;
    if (glyph_ == kClose) {
        ScopedPen pen(dc, Pen::solid(ink));
        // For a 19-pixel button the inner square is 15, so r is 15 / 2 - 1 = 6. The lower limit of
        // 2 keeps a cross visible on a very small button.
        const int32_t r = std::max(2, std::min(inner.width(), inner.height()) / 2 - 1);
        // Each diagonal is drawn twice, one pixel apart, to make it thicker.
        for (int32_t d = 0; d < 2; ++d) {
            dc.moveTo({cx - r + d, cy - r});
            dc.lineTo({cx + r + d, cy + r});
            dc.moveTo({cx + r - 1 + d, cy - r});
            dc.lineTo({cx - r - 1 + d, cy + r});
        }
        return;
    }
    // A solid triangle drawn as vertical lines, pointing back (left) or forward (right).
    const int32_t half = std::max(2, (std::min(inner.width(), inner.height()) + 1) / 2);
    ScopedPen pen(dc, Pen::solid(ink));
    // Column i reaches i pixels above and below the middle, so the tip is at i = 0. A 15-pixel
    // inner square gives 8 columns; back puts the tip at cx - 4 and forward at cx + 4.
    for (int32_t i = 0; i < half; ++i) {
        const int32_t x = glyph_ == kBack ? cx - half / 2 + i : cx + half / 2 - i;
        dc.moveTo({x, cy - i});
        dc.lineTo({x, cy + i + 1});
    }
}

void CKXTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    Draw(dc);
}

// --- CKXTabCtrl ----------------------------------------------------------------------------------

CKXTabCtrl::CKXTabCtrl(QWidget* parent) : CKXBaseTabCtrl(parent) {
    hideInactiveWindows_ = false;
    // A click gives the strip the focus, while the Tab key passes over it.
    setFocusPolicy(Qt::ClickFocus);
}

CKXTabCtrl::~CKXTabCtrl() = default;

// An unsupported style is refused before anything is changed. Only STYLE_3D_SCROLLED creates the
// buttons; with STYLE_3D the entries stay null, which is why the loops over buttons_ test each
// one.
bool CKXTabCtrl::Create(Style style, const Rect& rect, QWidget* parent, int32_t id,
                        Location location, bool closeButton) {
    if (style != STYLE_3D && style != STYLE_3D_SCROLLED)
        return false;
    style_ = style;
    closeButton_ = closeButton;
    location_ = location;
    setParent(parent);
    SetControlId(this, id);
    if (style_ == STYLE_3D_SCROLLED) {
        for (auto glyph : {CKXTabButton::kBack, CKXTabButton::kForward, CKXTabButton::kClose}) {
            // The button has two owners, this widget as Qt parent and the unique_ptr. The member
            // is destroyed before the QWidget base, and the button then leaves its parent's child
            // list, so it is deleted once.
            auto button = std::make_unique<CKXTabButton>(this, glyph);
            button->hide();
            buttons_[glyph] = std::move(button);
        }
        connect(buttons_[CKXTabButton::kBack].get(), &QAbstractButton::clicked, this,
                [this] { Scroll(-kScrollStep); });
        connect(buttons_[CKXTabButton::kForward].get(), &QAbstractButton::clicked, this,
                [this] { Scroll(kScrollStep); });
        // The active window is looked up at the time of the click. It only receives a close
        // message; the tab is not removed here.
        connect(buttons_[CKXTabButton::kClose].get(), &QAbstractButton::clicked, this,
                [this] { SendToWidget(GetActiveWnd(), kCloseMessage, 0, 0); });
        buttons_[CKXTabButton::kBack]->setToolTip(QStringLiteral("前へ"));
        buttons_[CKXTabButton::kForward]->setToolTip(QStringLiteral("次へ"));
        buttons_[CKXTabButton::kClose]->setToolTip(QStringLiteral("閉じる"));
    }
    MoveWindowTo(this, rect);
    // A height of 0 asks for the automatic one, and the call also runs the first layout, so it
    // comes after the control has its size.
    SetTabsHeight(0);
    show();
    return true;
}

// Turns the stored colour indices into colours of the given theme. The text and back colours of
// every tab are overwritten, including any set on a single tab. The strip's buttons take the
// colours of an inactive tab.
void CKXTabCtrl::ChangeTheme(int32_t theme) {
    CThemeManager* themes = ThemeManager();
    activeTabTextColor_ = themes->GetColor(activeTabTextIndex_, theme);
    activeTabColor_ = themes->GetColor(activeTabBackIndex_, theme);
    tabAreaColor_ = themes->GetColor(tabAreaIndex_, theme);
    bodyColor_ = themes->GetColor(bodyIndex_, theme);
    for (auto& tab : tabs_) {
        tab->m_clrText = themes->GetColor(tabTextIndex_, theme);
        tab->m_clrBack = themes->GetColor(tabBackIndex_, theme);
    }
    for (auto& button : buttons_)
        if (button)
            button->SetColors(themes->GetColor(tabBackIndex_, theme),
                              themes->GetColor(tabTextIndex_, theme),
                              themes->GetColor(kDisabledTabTextIndex, theme));
}

// The button on the tab widens the active tab and takes the place of the strip's own close button,
// so the layout is redone. The tab may then reach past the strip's end, hence EnsureVisible.
void CKXTabCtrl::EnableActiveTabCloseButton(bool enable) {
    activeTabClose_ = enable;
    RecalcLayout();
    EnsureVisible(active_);
    update();
}

// Bold text measures differently, so the active tab's width and the positions after it must be
// worked out again.
void CKXTabCtrl::SetActiveTabBoldFont(bool bold) {
    boldActive_ = bold;
    RecalcLayout();
    update();
}

// The minimum applies to the label alone, before image and padding: with 60, a short label without
// an image gives a tab of 72. 0 means no minimum, and negative values become 0.
void CKXTabCtrl::SetTabMinWidth(int32_t width) {
    minWidth_ = std::max(width, 0);
    RecalcLayout();
    update();
}

// Unlike the minimum, this caps the whole tab, close button included, and only in the scrolled
// style. 0 means no limit.
void CKXTabCtrl::SetTabMaxWidth(int32_t width) {
    maxWidth_ = std::max(width, 0);
    RecalcLayout();
    update();
}

bool CKXTabCtrl::SetEnableTab(int32_t index, bool enable) {
    if (!InRange(index))
        return false;
    // The flag is read when the label's colour is chosen and when Ctrl+PageUp or Ctrl+PageDown
    // looks for a tab.
    tabs_[index]->m_bEnabled = enable;
    return true;
}

bool CKXTabCtrl::SetActiveTab(int32_t index) {
    if (!InRange(index))
        return false;
    // Choosing the tab that is already active succeeds without sending any notification.
    if (index == active_)
        return true;
    // The handler can refuse the change; nothing has been altered at this point.
    if (!FireChangingActiveTab(index))
        return false;
    ActivateWindowOf(index);
    // The layout must come before EnsureVisible, which reads the tab rectangles: the newly active
    // tab may have grown by its bold label or close button.
    RecalcLayout();
    EnsureVisible(index);
    update();
    if (QWidget* wnd = GetActiveWnd(); wnd && m_bEnableActivate)
        wnd->setFocus();
    // Sent last, so the receiver finds the window, layout and focus already switched.
    FireChangeActiveTab(index);
    return true;
}

// Moves only the mark of the active tab: no window is activated, no focus moves, no notification
// is sent and the strip does not scroll.
bool CKXTabCtrl::SetActiveTabOnly(int32_t index) {
    if (!InRange(index))
        return false;
    active_ = index;
    RecalcLayout();
    update();
    return true;
}

void CKXTabCtrl::EnsureVisible(int32_t index) {
    if (!InRange(index) || style_ != STYLE_3D_SCROLLED)
        return;
    // Scrolls just as far as the tab sticks out: with an area from 2 to 202, a tab from 190 to 250
    // scrolls by 48. The left edge is tested first, so a tab cut off at both ends is aligned to
    // its start.
    const Rect& r = tabs_[index]->m_rect;
    if (r.left < tabArea_.left)
        Scroll(r.left - tabArea_.left);
    else if (r.right > tabArea_.right)
        Scroll(r.right - tabArea_.right);
}

void CKXTabCtrl::Scroll(int32_t pixels) {
    // The offset runs from 0 to the width that does not fit: 500 pixels of tabs in an area of 200
    // allow 0 to 300. The area is the one from the last layout, already reduced by the buttons.
    const int32_t largest = std::max(0, totalTabsWidth_ - tabArea_.width());
    const int32_t offset = std::clamp(scrollOffset_ + pixels, 0, largest);
    // At either end nothing moves, so a held button causes no further layouts or repaints.
    if (offset == scrollOffset_)
        return;
    scrollOffset_ = offset;
    RecalcLayout();
    update();
}

void CKXTabCtrl::OnRClickMenu(uint32_t command) {
    // The command goes to the window of the tab that was right-clicked, which need not be the
    // active one.
    QWidget* wnd = GetTabWnd(GetTabFromPoint(rightClickPoint_));
    if (!wnd)
        return;
    switch (command) {
        case kTabMenuMove:
            SendToWidget(wnd, kSysCommandMessage, kSysCommandMove, 0);
            break;
        case kTabMenuMinimize:
            SendToWidget(wnd, kSysCommandMessage, kSysCommandMinimize, 0);
            break;
        case kTabMenuClose:
            SendToWidget(wnd, kCloseMessage, 0, 0);
            break;
        default:
            break;
    }
}

void CKXTabCtrl::OnRightButtonDown(Point point) {
    CKXBaseTabCtrl::OnRightButtonDown(point);
    // The menu appears only while tabs carry their own close button, and only over a tab.
    if (!activeTabClose_ || GetTabFromPoint(point) < 0)
        return;
    // Must be stored before the menu opens, because OnRClickMenu finds the tab from it.
    rightClickPoint_ = point;
    MenuModel menu;
    menu.appendCommand(kTabMenuMove, "移動");
    menu.appendCommand(kTabMenuMinimize, "最小化");
    menu.appendCommand(kTabMenuClose, "閉じる");
    const int32_t chosen = TrackPopupMenu(menu, ClientToScreen(this, point), parentWidget());
    // 0 means the menu was closed without a choice.
    if (chosen != 0)
        OnRClickMenu(static_cast<uint32_t>(chosen));
}

// --- layout --------------------------------------------------------------------------------------

LogicalFont CKXTabCtrl::LabelFont(bool bold) const {
    CFontManager* fonts = FontManager();
    const Font* font =
        fonts ? (bold ? fonts->GetBoldFontObject() : fonts->GetFontObject()) : nullptr;
    // Without a manager or a font from it, the default font is used and bold is imitated with
    // weight 700.
    if (font)
        return font->logical();
    LogicalFont fallback = DefaultGuiFont();
    if (bold)
        fallback.weight = 700;
    return fallback;
}

void CKXTabCtrl::SetTabsHeight(int32_t height) {
    if (height <= 0) {
        // The labels draw in the font manager's font, which grows with the user's font size.
        const int32_t text = std::max(Measurer(DefaultGuiFont()).metrics().height,
                                      Measurer(LabelFont(true)).metrics().height) +
                             5;
        // Takes the taller of text and image. A text height of 16 needs 16 + 5 = 21 and an image
        // of 16 needs 23, so the tabs become 23 high. The bold font is measured so that a bold
        // active label fits too.
        height = std::max(text, imageSize_.cy > 0 ? imageSize_.cy + 7 : 0);
    }
    tabsHeight_ = height;
    RecalcLayout();
}

// Places the strip's buttons at the right end and shortens tabArea_ by their room. RecalcLayout
// passes 0 when no buttons are wanted; any other count requires the buttons to exist, so only the
// scrolled style may use it.
void CKXTabCtrl::PlaceButtons(int32_t count, int32_t side) {
    for (auto& button : buttons_)
        if (button)
            button->hide();
    if (count == 0)
        return;
    // Three buttons with a side of 19 take 3 * 22 = 66 pixels off the area.
    tabArea_.right -= count * (side + 3);
    int32_t x = tabArea_.right + 1;
    const int32_t y = tabArea_.top + (tabArea_.height() - side) / 2;
    // Must be the same condition RecalcLayout used for count, or the reserved room and the buttons
    // shown would differ.
    const bool showClose = closeButton_ && !activeTabClose_;
    for (auto glyph : {CKXTabButton::kBack, CKXTabButton::kForward, CKXTabButton::kClose}) {
        if (glyph == CKXTabButton::kClose && !showClose)
            continue;
        MoveWindowTo(buttons_[glyph].get(), {x, y, x + side, y + side});
        buttons_[glyph]->show();
        x += side + 3;
    }
    const int32_t largest = std::max(0, totalTabsWidth_ - tabArea_.width());
    // The area has just shrunk and tabs may have gone, so the old offset can exceed the new limit.
    // It is corrected before the tabs are placed with it.
    scrollOffset_ = std::clamp(scrollOffset_, 0, largest);
    buttons_[CKXTabButton::kBack]->setEnabled(scrollOffset_ > 0);
    buttons_[CKXTabButton::kForward]->setEnabled(scrollOffset_ < largest);
}

// The order of the steps matters: widths decide whether buttons are needed, the buttons narrow the
// tab area, and only then can tabs be placed or shrunk. The close button comes last because it is
// cut from the active tab's final rectangle.
void CKXTabCtrl::RecalcLayout() {
    const Rect client = ClientRectOf(this);
    const int32_t h = tabsHeight_;
    tabArea_ = {client.left + 2, 0, client.right - 2, 0};
    tabArea_.top = location_ == LOCATION_TOP ? client.top : client.bottom - h;
    tabArea_.bottom = tabArea_.top + h;

    wndArea_ = client;
    if (tabBorderSize_ > 0)
        wndArea_ = wndArea_.deflatedBy(tabBorderSize_ + 1, tabBorderSize_ + 1);
    // The side facing the strip is set from the strip itself and replaces the deflated value
    // there.
    if (location_ == LOCATION_TOP)
        wndArea_.top = tabArea_.bottom + tabBorderSize_;
    else
        wndArea_.bottom = tabArea_.top - tabBorderSize_;

    // Widths.
    std::vector<int32_t> visible;
    std::vector<int32_t> baseWidths(tabs_.size(), 0);
    totalTabsWidth_ = 0;
    for (int32_t i = 0; i < GetTabsNum(); ++i) {
        CKXTabInfo& tab = *tabs_[i];
        if (!tab.m_bVisible) {
            // An empty rectangle keeps a hidden tab from holding on to its old place.
            tab.m_rect = {};
            continue;
        }
        visible.push_back(i);
        int32_t base = 0;
        if (!tab.m_bIconOnly) {
            const bool bold = boldActive_ && i == active_;
            base = WidthOf(Measurer(LabelFont(bold)), tab.m_strText);
            if (minWidth_ > 0 && base < minWidth_)
                base = minWidth_;
        }
        base += (HasImage(i) ? imageSize_.cx : 0) + kLabelPadding;
        baseWidths[i] = base;
        // A label of 60 with a 16-pixel image gives 60 + 16 + 12 = 88. With h = 22 an active tab
        // that has a close button gets 20 more, exactly the side of the square cut off for it
        // below.
        tab.m_nFullWidth = base + (activeTabClose_ && i == active_ ? h - 2 : 0);
        totalTabsWidth_ += base + 2;
    }
    if (!visible.empty())
        totalTabsWidth_ += h / 2;

    // Buttons of the scrolling look, only while the tabs do not fit.
    if (style_ == STYLE_3D_SCROLLED) {
        // Judged on the full area, before the buttons take their share. When everything fits, the
        // offset returns to 0 so that no tab stays scrolled out.
        const bool fit = totalTabsWidth_ <= tabArea_.width();
        const int32_t count = fit ? 0 : 2 + (closeButton_ && !activeTabClose_ ? 1 : 0);
        if (fit)
            scrollOffset_ = 0;
        PlaceButtons(count, std::min(kButtonSide, h - 4));
    }

    // Placement side by side.
    const int32_t shift = location_ == LOCATION_TOP ? 2 : 0;
    // Tabs that are scrolled away get rectangles left of the area; Draw clips them and
    // GetTabFromPoint rejects points outside the strip.
    int32_t x = tabArea_.left - scrollOffset_;
    for (int32_t i : visible) {
        CKXTabInfo& tab = *tabs_[i];
        int32_t width = tab.m_nFullWidth;
        if (style_ == STYLE_3D_SCROLLED && maxWidth_ > 0)
            width = std::min(width, maxWidth_);
        tab.m_rect = {x, tabArea_.top + shift, x + width, tabArea_.bottom - 2 + shift};
        x += width + 1;
    }
    if (style_ == STYLE_3D && !visible.empty() &&
        tabs_[visible.back()]->m_rect.right >= tabArea_.right)
        ShrinkToFit(visible);

    // The close button of the active tab.
    closeRect_ = {};
    // closeRect_ stays empty without a visible active tab, and Draw3DTab takes that as no button.
    // A tab from 100 to 180 that is 20 high gives a square from 162 to 178.
    if (activeTabClose_ && InRange(active_) && tabs_[active_]->m_bVisible) {
        const Rect& r = tabs_[active_]->m_rect;
        const int32_t side = r.height();
        closeRect_ = Rect{r.right - side, r.top, r.right, r.bottom}.deflatedBy(2, 2).offsetBy(
            0, location_ == LOCATION_TOP ? 1 : -1);
    }
}

// Gives each tab an equal share and hands the room that narrow tabs leave over to the wide ones.
// Full widths of 50, 150 and 200 in an area of 300 start with a share of 99; the first leaves 49,
// so the share grows by 24 to 123 and the widths become 50, 123 and 123. The list must not be
// empty, since its size is a divisor.
void CKXTabCtrl::ShrinkToFit(const std::vector<int32_t>& visible) {
    const int32_t count = static_cast<int32_t>(visible.size());
    const int32_t areaWidth = tabArea_.width();
    int32_t share = areaWidth / count - 1;
    int32_t pool = 0;
    int32_t toCut = 0;
    for (int32_t i : visible) {
        if (tabs_[i]->m_nFullWidth < share)
            pool += share - tabs_[i]->m_nFullWidth;
        else
            ++toCut;
    }
    // All tabs are narrower than the share, so the placement already made stays; this also avoids
    // dividing by zero below.
    if (toCut == 0)
        return;
    share += pool / toCut;
    const int32_t shift = location_ == LOCATION_TOP ? 2 : 0;
    const int32_t gap = pool > 0 ? 1 : 0;
    int32_t x = tabArea_.left;
    for (int32_t i : visible) {
        CKXTabInfo& tab = *tabs_[i];
        const int32_t image = HasImage(i) ? imageSize_.cx : 0;
        int32_t width = 0;
        // Too little room even for the image and 4 pixels: all tabs get the same width, whatever
        // they contain.
        if (share < image + 4)
            width = (areaWidth + 2 * tabBorderSize_) / count;
        else if (tab.m_bIconOnly || tab.m_strText.empty())
            width = image + 8;
        else
            width = std::min(tab.m_nFullWidth, share);
        tab.m_rect = {x, tabArea_.top + shift, x + width, tabArea_.bottom - 2 + shift};
        x += width + gap;
    }
}

int32_t CKXTabCtrl::GetTabFromPoint(Point point) const {
    // The second test also accepts the 2 rows just below the strip.
    if (!tabArea_.contains(point) && !tabArea_.offsetBy(0, 2).contains(point))
        return -1;
    // The active tab is drawn over its neighbours, so it answers first.
    if (InRange(active_) && tabs_[active_]->m_bVisible && tabs_[active_]->m_rect.contains(point))
        return active_;
    return CKXBaseTabCtrl::GetTabFromPoint(point);
}

// --- painting ------------------------------------------------------------------------------------

void CKXTabCtrl::DrawCloseGlyph(DrawingContext& dc, const Rect& rect, ColorRef color) {
    // Under the pointer the glyph becomes a small raised or pressed button, and the system's text
    // colour replaces the one passed in.
    if (closeHot_) {
        dc.fillRect(rect, GetSystemColor(SystemColor::ButtonFace));
        dc.drawEdge(rect, closePressed_ ? Edge::SunkenOuter : Edge::RaisedInner);
        color = GetSystemColor(SystemColor::ButtonText);
    }
    // A cross of single-pixel diagonals, centred in the button.
    const int32_t n = std::min(rect.width(), rect.height()) - 4;
    // A 16-pixel square gives a cross of 12; below 3 pixels it would be no more than a dot, so
    // nothing is drawn.
    if (n < 3)
        return;
    const int32_t left = rect.left + (rect.width() - n) / 2;
    const int32_t top = rect.top + (rect.height() - n) / 2;
    ScopedPen pen(dc, Pen::solid(color));
    dc.moveTo({left, top});
    dc.lineTo({left + n, top + n});
    dc.moveTo({left + n - 1, top});
    dc.lineTo({left - 1, top + n});
}

void CKXTabCtrl::Draw3DTab(DrawingContext& dc, const CKXTabInfo& tab, bool active) {
    Rect r = tab.m_rect;
    const bool top = location_ == LOCATION_TOP;
    // Inactive tabs stand 2 pixels back from the window area.
    if (!active)
        r = top ? Rect{r.left, r.top + 2, r.right, r.bottom}
                : Rect{r.left, r.top, r.right, r.bottom - 2};
    // The active tab's colour wins, then the tab's own, then the system face; kNoColor means not
    // set.
    const ColorRef back = active && activeTabColor_ != kNoColor ? activeTabColor_
                          : tab.m_clrBack != kNoColor           ? tab.m_clrBack
                                                      : GetSystemColor(SystemColor::ButtonFace);
    dc.fillRect(r, back);
    // Edges lit and shaded from the tab's own face, so both themes keep a quiet 3-D outline.
    const ColorRef light = Mix(back, Rgb(255, 255, 255), 35);
    const ColorRef shadow = Mix(back, Rgb(0, 0, 0), 35);
    {
        ScopedPen pen(dc, Pen::solid(light));
        // The outer edge faces away from the window area. The inner side gets no line, so the tab
        // stays open toward its window.
        const int32_t outer = top ? r.top : r.bottom - 1;
        const int32_t inner = top ? r.bottom : r.top - 1;
        dc.moveTo({r.left, inner});
        dc.lineTo({r.left, outer});
        dc.lineTo({r.right - 1, outer});
    }
    {
        ScopedPen pen(dc, Pen::solid(shadow));
        dc.moveTo({r.right - 1, top ? r.top + 1 : r.bottom - 2});
        dc.lineTo({r.right - 1, top ? r.bottom : r.top - 1});
    }

    // Content.
    Rect text = r.deflatedBy(kLabelMargin, 0);
    if (active && !closeRect_.isEmpty()) {
        DrawCloseGlyph(dc, closeRect_, active ? activeTabTextColor_ : tab.m_clrText);
        // The label ends where the close button begins, so a long text gets its ellipsis before
        // the button.
        text.right = std::min(text.right, closeRect_.left);
    }
    if (tab.m_bIconOnly)
        return;
    ColorRef ink = active && activeTabTextColor_ != kNoColor ? activeTabTextColor_ : tab.m_clrText;
    // Tested after the active colour, so a disabled tab looks disabled even when it is active.
    if (!tab.m_bEnabled)
        ink = ThemeManager()->GetColor(kDisabledTabTextIndex, theme_);
    if (ink == kNoColor)
        ink = GetSystemColor(SystemColor::ButtonText);
    // The same choice of font as in RecalcLayout, so the text is drawn in the font its width was
    // measured with.
    ScopedFont font(dc, LabelFont(boldActive_ && active));
    dc.setTextColor(ink);
    TextFormat format = TextFormat::SingleLine | TextFormat::VCenter | TextFormat::EndEllipsis |
                        TextFormat::NoPrefix;
    if (centerLabels_)
        format = format | TextFormat::Center;
    dc.drawText(tab.m_strText, text, format);
}

void CKXTabCtrl::Draw(DrawingContext& dc) {
    ScopedDrawingState state(dc);
    const Rect client = ClientRectOf(this);
    if (tabs_.empty()) {
        dc.fillRect(client, GetSystemColor(SystemColor::ButtonFace));
        return;
    }
    const ColorRef area =
        tabAreaColor_ != kNoColor ? tabAreaColor_ : GetSystemColor(SystemColor::ButtonFace);
    dc.fillRect(client, area);
    if (!wndArea_.isEmpty())
        dc.fillRect(wndArea_, bodyColor_ != kNoColor ? bodyColor_ : area);
    dc.setBackgroundMode(BackgroundMode::Transparent);

    // The line where the tabs meet the window area, in the active tab's colour, so the active
    // tab reads as one with what it shows.
    const bool top = location_ == LOCATION_TOP;
    // The row directly beyond the strip, on the side of the window area.
    const int32_t joinY = top ? tabArea_.bottom : tabArea_.top - 1;
    {
        const ColorRef join = activeTabColor_ != kNoColor
                                  ? activeTabColor_
                                  : GetSystemColor(SystemColor::ButtonHighlight);
        ScopedPen pen(dc, Pen::solid(join));
        dc.moveTo({client.left, joinY});
        dc.lineTo({client.right, joinY});
    }

    // Clips to the strip's left and right ends so that scrolled tabs do not paint beyond them.
    dc.intersectClip(Rect{tabArea_.left, client.top, tabArea_.right, client.bottom});
    // Painted from last to first with the active tab at the end, so it lies over its neighbours.
    for (int32_t i = GetTabsNum() - 1; i >= 0; --i)
        if (i != active_ && tabs_[i]->m_bVisible)
            Draw3DTab(dc, *tabs_[i], false);
    if (InRange(active_) && tabs_[active_]->m_bVisible)
        Draw3DTab(dc, *tabs_[active_], true);
}

void CKXTabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    Draw(dc);
}

void CKXTabCtrl::resizeEvent(QResizeEvent*) {
    // A new width can change whether the tabs fit, and with it the buttons, the scroll offset and
    // the shrinking.
    RecalcLayout();
}

platform::MessageResult CKXTabCtrl::OnMessage(platform::Message& message) {
    switch (message.message) {
        case kThemeChangeMessage:
            // Kept because Draw3DTab looks up the colour for disabled labels while painting.
            theme_ = static_cast<int32_t>(message.lParam);
            ChangeTheme(theme_);
            return 0;
        case kSetFontMessage:
            // The font in the message is not used, since labels draw in the font manager's font.
            // The automatic height replaces one set earlier.
            SetTabsHeight(0);
            if ((message.lParam & 0xFFFF) != 0)
                update();
            return 0;
        default:
            return 0;
    }
}

// --- presses outside the tabs --------------------------------------------------------------------

QWidget* CKXTabCtrl::WindowUnder(QPoint globalPoint) const {
    QWidget* top = window();
    // A tab control that is itself the top-level window has nothing beneath it.
    if (top == this)
        return nullptr;
    QWidget* under = TopmostAt(top, top->mapFromGlobal(globalPoint), this);
    return under == this ? nullptr : under;
}

void CKXTabCtrl::Forward(const QMouseEvent* event) {
    QWidget* target = forwardTarget_;
    if (!target)
        return;
    const QPointF global = event->globalPosition();
    // The same device and time as the event passed on: Qt keeps the pointer's press history on
    // the device, and an event of time 0 there would stop the next press being a double click.
    QMouseEvent passed(event->type(), target->mapFromGlobal(global), global, event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    passed.setTimestamp(event->timestamp());
    QApplication::sendEvent(target, &passed);
}

void CKXTabCtrl::mousePressEvent(QMouseEvent* event) {
    CKXBaseTabCtrl::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // Other buttons, and presses on a tab, end with the base class.
    if (event->button() != Qt::LeftButton || GetTabFromPoint({at.x(), at.y()}) >= 0)
        return;
    // Not on a tab: the press (or double click) belongs to what lies under the strip.
    forwardTarget_ = WindowUnder(event->globalPosition().toPoint());
    Forward(event);
}

void CKXTabCtrl::mouseMoveEvent(QMouseEvent* event) {
    // Moves go to the widget that got the press even after the pointer has left it, as they would
    // if Qt had delivered the press there.
    if (forwardTarget_ && (event->buttons() & Qt::LeftButton)) {
        Forward(event);
        return;
    }
    CKXBaseTabCtrl::mouseMoveEvent(event);
}

void CKXTabCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (forwardTarget_ && event->button() == Qt::LeftButton) {
        Forward(event);
        // Cleared only after the release is passed on, because Forward reads it.
        forwardTarget_ = nullptr;
        return;
    }
    CKXBaseTabCtrl::mouseReleaseEvent(event);
}

void CKXTabCtrl::keyPressEvent(QKeyEvent* event) {
    const bool previous = event->key() == Qt::Key_PageUp;
    // Only Ctrl+PageUp and Ctrl+PageDown are handled here, and only when there is an active tab to
    // start from.
    if (!(event->modifiers() & Qt::ControlModifier) ||
        (!previous && event->key() != Qt::Key_PageDown) || !InRange(active_)) {
        CKXBaseTabCtrl::keyPressEvent(event);
        return;
    }
    const int32_t count = GetTabsNum();
    for (int32_t step = 1; step < count; ++step) {
        // Adding count before the second remainder keeps the index from going negative: from tab 0
        // of 5, one step back is (-1 + 5) % 5 = 4. Stopping before count steps means the active
        // tab itself is not reached.
        const int32_t i = ((active_ + (previous ? -step : step)) % count + count) % count;
        if (!tabs_[i]->m_bVisible || !tabs_[i]->m_bEnabled)
            continue;
        // Unlike SetActiveTab, this path does not ask FireChangingActiveTab and always gives the
        // new window the focus.
        ActivateWindowOf(i);
        RecalcLayout();
        EnsureVisible(i);
        update();
        if (QWidget* wnd = GetActiveWnd())
            wnd->setFocus();
        FireChangeActiveTab(i);
        break;
    }
    // The key counts as used even when no other tab could be chosen, so it does not travel on to
    // the parent.
    event->accept();
}
