/*
 * Draws a status bar of panes itself instead of using Qt's status bar items. The setters change a
 * pane's text, style, icon or width; those that affect widths run RecalcLayout, which turns the
 * panes into specs and stores the resulting rectangles back in them. Painting, partial repaints
 * and click tests all read those stored rectangles, so a width change without a new layout would
 * leave them out of step. SetIndicators must come first, as setters ignore an index that has no
 * pane.
 */
#include "statusbar/CKXStatusBar.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/PainterContext.h"
#include "statusbar/StatusBarLayout.h"

namespace {

using platform::ui::ColorRef;
using platform::ui::GetSystemColor;
using platform::ui::Rect;
using platform::ui::SystemColor;

constexpr ColorRef kIconMaskColor = platform::ui::Rgb(240, 240, 240);

// The indicators' own texts.
std::string IndicatorText(uint32_t indicator) {
    switch (indicator) {
        case CKXStatusBar::kIndicatorCaps:
            return "CAP";
        case CKXStatusBar::kIndicatorNum:
            return "NUM";
        // A single blank, which OnClick trims away, so a pane that still holds it counts as empty.
        default:
            return " ";
    }
}

// The icon with its mask colour made clear.
std::shared_ptr<const platform::ui::Bitmap> Masked(const platform::ui::Bitmap& bitmap) {
    // In this format each pixel is one 32-bit QRgb, which the cast of the scan line below depends
    // on.
    QImage image = bitmap.image().convertToFormat(QImage::Format_ARGB32);
    const QRgb mask =
        qRgb(platform::ui::RedOf(kIconMaskColor), platform::ui::GreenOf(kIconMaskColor),
             platform::ui::BlueOf(kIconMaskColor));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked out of the comparison, so only red, green and blue decide. The value
            // 0 is a fully transparent pixel.
            if ((line[x] & 0x00FFFFFF) == (mask & 0x00FFFFFF))
                line[x] = 0;
        }
    }
    return platform::ui::Bitmap::fromImage(image);
}

// Strips blanks, tabs and line ends from both ends: " 12 " gives "12", and a text of nothing else
// gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

CKXStatusBar::CKXStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);  // the bar draws its own grip
    setMinimumHeight(kMinHeight);
}

CKXStatusBar::~CKXStatusBar() = default;

void CKXStatusBar::SetIndicators(const std::vector<uint32_t>& indicators) {
    // Starts from scratch: texts, icons, styles and widths set on the earlier panes are lost and
    // have to be set again.
    m_panes.clear();
    for (uint32_t indicator : indicators) {
        Pane pane;
        pane.indicator = indicator;
        pane.text = IndicatorText(indicator);
        pane.textWidth = TextWidth(pane.text);
        if (indicator == kIndicatorCaps || indicator == kIndicatorNum)
            pane.style = kPaneDisabled;  // lock states are not read on this platform
        m_panes.push_back(std::move(pane));
    }
    RecalcLayout();
}

// The pane keeps its width whatever the length of the text, so only this pane is repainted and no
// layout is needed. False means a bad index or an unchanged text.
bool CKXStatusBar::SetPaneText(int pane, const std::string& text) {
    if (pane < 0 || pane >= PaneCount() || m_panes[pane].text == text)
        return false;
    m_panes[pane].text = text;
    RepaintPane(pane);
    return true;
}

std::string CKXStatusBar::GetPaneText(int pane) const {
    return pane >= 0 && pane < PaneCount() ? m_panes[pane].text : std::string();
}

void CKXStatusBar::SetPaneWidth(int pane, int32_t width) {
    if (pane < 0 || pane >= PaneCount())
        return;
    Pane& p = m_panes[pane];
    const int32_t iconWidth = p.info.icon ? p.info.iconWidth : 0;
    // The width covers the icon, a gap of 4 and the text: with a 16 pixel icon, a width of 100
    // leaves 80 for the text. A width smaller than icon and gap gives 0, not a negative number.
    p.textWidth = std::max(0, iconWidth != 0 ? width - iconWidth - 4 : width);
    // A pane's rectangle is compared with the width plus 4, so a pane asked for 100 that already
    // spans 104 is not laid out again.
    if (p.info.rect.width() != width + 4) {
        RecalcLayout();
        update();
    }
}

void CKXStatusBar::SetPaneStyle(int pane, uint32_t style) {
    if (pane < 0 || pane >= PaneCount() || m_panes[pane].style == style)
        return;
    m_panes[pane].style = style;
    // The stretch bit is part of the style and feeds the layout, so a new style may move other
    // panes too; the whole bar is repainted.
    RecalcLayout();
    update();
}

uint32_t CKXStatusBar::GetPaneStyle(int pane) const {
    return pane >= 0 && pane < PaneCount() ? m_panes[pane].style : 0;
}

void CKXStatusBar::SetPaneIcon(int pane, std::shared_ptr<const platform::ui::Bitmap> icon) {
    if (pane < 0 || pane >= PaneCount())
        return;
    CStatusPaneInfo& info = m_panes[pane].info;
    if (icon) {
        // The pane keeps its own masked copy; the sizes are taken from the bitmap passed in, which
        // masking does not change.
        info.icon = Masked(*icon);
        info.iconWidth = icon->size().cx;
        info.iconHeight = icon->size().cy;
    } else {
        info.icon.reset();
        info.iconWidth = 0;
        info.iconHeight = 0;
    }
    // The layout comes first so that the repaint covers the pane's new rectangle.
    RecalcLayout();
    RepaintPane(pane);
}

void CKXStatusBar::SetPaneTextEmphasis(int pane, ColorRef color, bool bold) {
    if (pane < 0 || pane >= PaneCount())
        return;
    CStatusPaneInfo& info = m_panes[pane].info;
    if (info.textColor == color && (info.bold1 != 0) == bold)
        return;
    info.textColor = color;
    info.bold1 = bold ? 1 : 0;
    RepaintPane(pane);
}

// The pointer leads into the bar's own pane list, so it must not be kept across SetIndicators,
// which clears that list.
const CStatusPaneInfo* CKXStatusBar::GetPaneInfo(int pane) const {
    return pane >= 0 && pane < PaneCount() ? &m_panes[pane].info : nullptr;
}

Rect CKXStatusBar::GetPaneRect(int pane) const {
    return pane >= 0 && pane < PaneCount() ? m_panes[pane].info.rect : Rect{};
}

void CKXStatusBar::SetBarFont(std::optional<platform::ui::LogicalFont> font) {
    m_font = std::move(font);
    for (Pane& pane : m_panes) {
        // Only the lock indicators are as wide as their text, so only they are measured again; the
        // other panes keep the width they were given.
        if (pane.indicator == kIndicatorCaps || pane.indicator == kIndicatorNum)
            pane.textWidth = TextWidth(pane.text);
    }
    RecalcLayout();
    update();
}

platform::ui::LogicalFont CKXStatusBar::BarFont() const {
    return m_font ? *m_font : DefaultGuiFont();
}

int32_t CKXStatusBar::TextWidth(const std::string& text) const {
    // A one-pixel image gives a drawing context to measure with outside a paint event; nothing is
    // drawn on it.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    platform::ui::PainterContext dc(scratch);
    platform::ui::ScopedFont font(dc, BarFont());
    return dc.textExtent(text).cx;
}

int32_t CKXStatusBar::GripWidth() const {
    const QWidget* frame = window();
    // A bar without a parent is its own window and counts as not maximized.
    const bool maximized = frame != nullptr && frame != this && frame->isMaximized();
    return StatusGripWidth(maximized, true, kScrollBarWidth, height());
}

void CKXStatusBar::RecalcLayout() {
    std::vector<StatusPaneSpec> specs;
    specs.reserve(m_panes.size());
    for (const Pane& pane : m_panes)
        specs.push_back({pane.textWidth, pane.info.icon ? pane.info.iconWidth : 0,
                         (pane.style & kPaneStretch) != 0});
    // The loop below matches rectangles to panes by index, so the layout has to return one for
    // each spec, in the same order.
    const std::vector<Rect> rects = LayoutStatusPanes(specs, width(), height(), GripWidth());
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i].info.rect = rects[i];
}

void CKXStatusBar::RepaintPane(int pane) {
    // Counted even when the pane has an empty rectangle and nothing is queued. Callers have
    // checked the index.
    ++m_nPaneRepaints;
    const Rect& r = m_panes[pane].info.rect;
    if (!r.isEmpty())
        update(QRect(r.left, r.top, r.width(), r.height()));
}

int CKXStatusBar::PaneAt(QPoint point) const {
    for (int i = 0; i < PaneCount(); ++i) {
        if (m_panes[i].info.rect.contains({point.x(), point.y()}))
            return i;
    }
    return -1;
}

void CKXStatusBar::OnClick(QPoint point) {
    // Only the second pane reacts, and only while it shows some text and a target window is set.
    if (PaneAt(point) != 1 || Trimmed(m_panes[1].text).empty() || m_openScreenWindow == 0)
        return;
    // The message carries just the address, so the text has static storage and stays valid after
    // this call.
    static const char screen[] = "7001";
    platform::SendWindowMessage(m_openScreenWindow, kOpenScreenMessage,
                                reinterpret_cast<platform::WParam>(screen), 0);
}

// --- drawing ----------------------------------------------------------------------------------

void CKXStatusBar::Draw(platform::ui::DrawingContext& dc) {
    const Rect client{0, 0, width(), height()};
    dc.fillRect(client, GetSystemColor(SystemColor::ButtonFace));
    // Puts the context's settings back when Draw ends, so the font and background mode chosen
    // below do not stay with the caller.
    platform::ui::ScopedDrawingState state(dc);
    dc.selectFont(BarFont());
    dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    for (const Pane& pane : m_panes) {
        if (!pane.info.rect.isEmpty() && dc.clipBox().width() > 0)
            DrawPane(dc, pane);
    }
    DrawGrip(dc, GripWidth());
}

void CKXStatusBar::DrawPane(platform::ui::DrawingContext& dc, const Pane& pane) {
    Rect r = pane.info.rect;
    if (pane.info.background != platform::ui::kNoColor)
        dc.fillRect(r, pane.info.background);
    if ((pane.style & kPaneNoBorders) == 0) {
        // A pop-out pane looks raised, with light top and left edges; the others look sunken, with
        // the two colours swapped.
        const bool popOut = (pane.style & kPanePopOut) != 0;
        const ColorRef topLeft =
            GetSystemColor(popOut ? SystemColor::ButtonHighlight : SystemColor::ButtonShadow);
        const ColorRef bottomRight =
            GetSystemColor(popOut ? SystemColor::ButtonShadow : SystemColor::ButtonHighlight);
        // The top and left lines stop one pixel short, leaving the corners to the other colour.
        // For {0, 0, 50, 20} the top line covers x 0 to 48 and the right line fills x 49 from y 0
        // to 19.
        dc.fillRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
        dc.fillRect({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
        dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        r = {r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
    }
    // Keeps a long text or a large icon from running over the border or into the next pane.
    platform::ui::ScopedClip clip(dc, r);
    int32_t x = r.left;
    if (pane.info.icon) {
        // Centres the icon vertically: 12 pixels high in an inner height of 18, it starts 3 below
        // the top.
        const int32_t y = r.top + (r.height() - pane.info.iconHeight) / 2;
        dc.drawBitmapAt(pane.info.icon.get(), {x, y});
        // The same gap of 4 that SetPaneWidth takes off the text width.
        x += pane.info.iconWidth + 4;
    }
    // The shift depends on the text, not on the indicator, so it applies to any pane showing
    // exactly one of these.
    if (pane.text == "CAP" || pane.text == "NUM")
        x += 8;
    ColorRef color = GetSystemColor(SystemColor::ButtonText);
    // Disabled wins over a colour set through SetPaneTextEmphasis; that colour counts only for an
    // enabled pane.
    if ((pane.style & kPaneDisabled) != 0)
        color = GetSystemColor(SystemColor::GrayText);
    else if (pane.info.textColor != platform::ui::kNoColor)
        color = pane.info.textColor;
    dc.setTextColor(color);
    // Declared outside the if so that the bold font stays selected until the text has been drawn;
    // inside it, the font would be dropped at the closing brace.
    std::optional<platform::ui::ScopedFont> bold;
    if (pane.info.bold1 != 0 || pane.info.bold2 != 0) {
        platform::ui::LogicalFont font = dc.font();
        font.weight = 700;
        bold.emplace(dc, font);
    }
    dc.drawText(pane.text, {x, r.top, r.right, r.bottom},
                platform::ui::TextFormat::SingleLine | platform::ui::TextFormat::VCenter |
                    platform::ui::TextFormat::NoPrefix);
}

void CKXStatusBar::DrawGrip(platform::ui::DrawingContext& dc, int32_t gripWidth) {
    if (gripWidth <= 0)
        return;
    // Three diagonal ridges in the bottom-right corner, each a lit and a shaded line.
    const int32_t right = width() - 1;
    const int32_t bottom = height() - 1;
    for (int32_t ridge = 0; ridge < 3; ++ridge) {
        // The ridges start 3, 7 and 11 pixels in from the right edge. In a bar 200 wide the first
        // climbs from x 196 on the bottom row to x 199 three rows higher, and the grip width caps
        // the longer ones.
        const int32_t offset = 3 + ridge * 4;
        for (int32_t i = 0; i <= offset && i < gripWidth; ++i) {
            const int32_t x = right - offset + i;
            const int32_t y = bottom - i;
            dc.fillRect({x, y, x + 1, y + 1}, GetSystemColor(SystemColor::ButtonShadow));
            dc.fillRect({x + 1, y, x + 2, y + 1}, GetSystemColor(SystemColor::ButtonHighlight));
        }
    }
}

// --- events ------------------------------------------------------------------------------------

void CKXStatusBar::paintEvent(QPaintEvent*) {
    // Drawn on an image first, then copied in one piece.
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painting on the image before the image itself is drawn to the
        // widget.
        platform::ui::PainterContext dc(buffer);
        Draw(dc);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
}

void CKXStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // Pane rectangles and the grip both depend on the bar's size, so they are worked out anew for
    // each size.
    RecalcLayout();
}

void CKXStatusBar::showEvent(QShowEvent* event) {
    QStatusBar::showEvent(event);
    QWidget* frame = window();
    // The top-level window can differ from one showing to the next, so the filter is moved to the
    // present one; the comparison avoids installing it twice.
    if (frame != this && frame != m_pWatchedFrame) {
        if (m_pWatchedFrame != nullptr)
            m_pWatchedFrame->removeEventFilter(this);
        m_pWatchedFrame = frame;
        frame->installEventFilter(this);
    }
}

bool CKXStatusBar::eventFilter(QObject* watched, QEvent* event) {
    // Maximizing or restoring the frame can change the grip width, and with it the room for the
    // panes.
    if (watched == m_pWatchedFrame && event->type() == QEvent::WindowStateChange) {
        RecalcLayout();
        update();
    }
    // The event is only observed; the base class's answer lets it go on to the frame.
    return QStatusBar::eventFilter(watched, event);
}

void CKXStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnClick(event->position().toPoint());
    QStatusBar::mouseReleaseEvent(event);
}
