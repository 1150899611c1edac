/*
 * Draws one side of a rate panel's price, amount or spread and makes two buttons behave as one.
 * The setters keep the amount and spread texts and ask for a repaint when a text changes;
 * OnDrawText then draws by the button's kind, and KeptTextKey names the text that drawing depends
 * on. The mouse handlers run the base button first and then copy its hover and pressed state to
 * the partner, so the order inside them matters.
 */
#include "QuickRateButton.h"

#include <QMouseEvent>
#include <utility>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Repaint.h"

using platform::ui::DrawingContext;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::TextFormat;

QuickRateButton::QuickRateButton(QWidget* parent) : CKXButton(parent) {
    // Moves are then reported without a pressed button too, which mouseMoveEvent needs to keep the
    // partner's hover state current.
    setMouseTracking(true);
    // Draw fills the whole rectangle first: the form under the button need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool QuickRateButton::event(QEvent* event) {
    const bool handled = CKXButton::event(event);
    // Qt's polish at the first show takes the opaque painting back; without it every price
    // change painted the form and the window under the button as well.
    if (event->type() == QEvent::Polish)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

void QuickRateButton::SetInit(int32_t n) {
    CKXButton::SetInit(n);
    // A button that had neither text needs no repaint for the clearing below.
    if (!m_strSize.empty() || !m_strSpread.empty())
        platform::ui::InvalidateWindowForFrame(this);
    m_strSize.clear();
    m_strSpread.clear();
}

// The link goes one way: for two buttons to follow each other, each must be given the other.
void QuickRateButton::SetPairButton(const std::string& side, QuickRateButton* partner) {
    m_strSide = side;
    m_pPairButton = partner;
}

void QuickRateButton::SetBidAskSize(std::string_view price, std::string_view amount) {
    std::string size = GetCommaString(amount);
    // The formatted text is compared, so a quote that repeats the amount causes no repaint for it.
    // The price is passed on in either case.
    if (size != m_strSize) {
        m_strSize = std::move(size);
        platform::ui::InvalidateWindowForFrame(this);
    }
    SetBidAsk(price);
}

void QuickRateButton::SetSpread(std::string_view spread) {
    if (spread == m_strSpread)
        return;
    m_strSpread = std::string(spread);
    platform::ui::InvalidateWindowForFrame(this);
}

void QuickRateButton::OnPriceTextChanged() {
    // An amount label shows the amount and the spread its own text: the price itself is not
    // drawn on them (its direction is, which repaints the whole button).
    const int32_t kind = GetRealEffectType();
    if (kind == kKindAmount || kind == kKindSpread)
        return;
    CKXButton::OnPriceTextChanged();
}

const char* QuickRateButton::SideMark(const std::string& side) {
    if (side == "1")
        return "売";
    if (side == "3")
        return "買";
    return "";
}

void QuickRateButton::DrawSideMark(DrawingContext& dc, const Rect& rect) {
    const std::string mark = SideMark(m_strSide);
    const platform::ui::Font* font = platform::ui::Font::fromHandle(GetFontHandle());
    if (mark.empty() || !font)
        return;
    platform::ui::LogicalFont bold = font->logical();
    bold.weight = 700;
    platform::ui::ScopedFont scoped(dc, bold);
    // Measured after the bold font is selected; the regular font would give another width and
    // misplace the right-hand mark.
    const Size size = dc.textExtent(mark);
    // In the outer top corner (the bid side is the left one), above the price's lines.
    const int32_t top = rect.top + 2;
    // The mark is dropped when it would run into the price. With the rectangle's top at 0 and a
    // mark 12 high, it is drawn if the price lines start at 14 and left out if they start at 13.
    if (top + size.cy > PriceLinesTop(rect))
        return;
    const int32_t inset = kImageHorzMargin / 2;
    // The right-hand mark is placed by its width: with the right edge at 100, an inset of 4 and a
    // width of 12 it starts at 84.
    const int32_t left = m_strSide == "1" ? rect.left + inset : rect.right - inset - size.cx;
    dc.drawText(mark, {left, top, left + size.cx, top + size.cy},
                TextFormat::SingleLine | TextFormat::Left | TextFormat::NoPrefix);
}

// Has to stay in step with OnDrawText: whatever that draws outside the live layer for a kind
// belongs in this key, or a changed text would not be noticed.
std::string QuickRateButton::KeptTextKey() const {
    switch (GetRealEffectType()) {
        case kKindSpread:
            return m_strSpread;
        case kKindAmount:
            // The line break keeps label and amount apart, so "A1" with "2" and "A" with "12" give
            // different keys. With amounts off the key is empty, as nothing is drawn then.
            return GetUseBidAskSize() ? GetWindowText() + '\n' + m_strSize : std::string();
        case kKindPrice:
            return SideMark(m_strSide);
        default:
            return CKXButton::KeptTextKey();
    }
}

void QuickRateButton::OnDrawText(DrawingContext& dc, const Rect& rect, std::string_view caption,
                                 TextFormat format, TextLayer layer) {
    const int32_t kind = GetRealEffectType();
    // These two kinds have no live text; drawing them in that layer as well would put the same
    // text down twice.
    if ((kind == kKindSpread || kind == kKindAmount) && layer == TextLayer::Live)
        return;
    if (kind == kKindSpread) {
        const platform::ui::Font* font = platform::ui::Font::fromHandle(GetFontHandle());
        if (!font)
            return;
        platform::ui::LogicalFont spreadFont = font->logical();
        spreadFont.face = "メイリオ";
        spreadFont.charSet = 238;
        platform::ui::ScopedFont scoped(dc, spreadFont);
        const Rect raised = rect.offsetBy(0, -kVertMargin / 2);
        dc.drawText(m_strSpread, raised,
                    TextFormat::SingleLine | TextFormat::Bottom | TextFormat::Center |
                        TextFormat::EndEllipsis | TextFormat::NoPrefix);
        return;
    }
    if (kind == kKindAmount) {
        if (!GetUseBidAskSize())
            return;
        Rect area = rect;
        // Lowering the top alone moves the vertically centred text down by half of kVertMargin.
        area.top += kVertMargin;
        const std::string label(GetWindowText());
        std::string text;
        TextFormat align = TextFormat::Center;
        switch (GetTextAlign()) {
            case kAlignLeft:
                text = label + m_strSize;
                align = TextFormat::Left;
                break;
            case kAlignRight:
                // Right-aligned, the label follows the amount, so it sits at the outer edge just
                // as it does on the left-aligned side.
                text = m_strSize + label;
                align = TextFormat::Right;
                break;
            default:
                text = label + m_strSize;
                break;
        }
        const platform::ui::Font* font = platform::ui::Font::fromHandle(GetFontHandle());
        platform::ui::ScopedFont scoped(
            dc, font ? font->logical() : platform::ui::LogicalFont::fromPoints("MS UI Gothic", 9));
        dc.drawText(text, area,
                    align | TextFormat::SingleLine | TextFormat::VCenter | TextFormat::EndEllipsis |
                        TextFormat::NoPrefix);
        return;
    }
    CKXButton::OnDrawText(dc, rect, caption, format, layer);
    // Drawn after the base text, and left out of the live layer because the mark does not change
    // with the price.
    if (kind == kKindPrice && layer != TextLayer::Live)
        DrawSideMark(dc, rect);
}

// The point is in this button's coordinates and goes through global ones to reach the partner's.
// With a partner directly to the right of a button 100 wide, x = 110 becomes x = 10 there and
// counts as inside.
bool QuickRateButton::IsInRange(const QPoint& point) const {
    if (rect().contains(point))
        return true;
    if (!m_pPairButton)
        return false;
    const QPoint global = mapToGlobal(point);
    return m_pPairButton->rect().contains(m_pPairButton->mapFromGlobal(global));
}

bool QuickRateButton::hitButton(const QPoint& pos) const {
    // A release over the partner of the same side is a click of this side too.
    return IsInRange(pos);
}

// Changes the partner's look alone: setDown emits no clicked signal, so the click comes once, from
// the button that was pressed. A repaint is asked for only when the state changes.
void QuickRateButton::SyncPairState(bool inRange, bool pushed) {
    const bool down = pushed && inRange;
    if (isDown() != down) {
        setDown(down);
        update();
    }
}

void QuickRateButton::mousePressEvent(QMouseEvent* event) {
    if (IgnoresMouse()) {
        event->ignore();
        return;
    }
    CKXButton::mousePressEvent(event);
    // isDown is read after the base handler has run, so a press that did not push this button does
    // not push the partner.
    if (m_pPairButton)
        m_pPairButton->SyncPairState(true, isDown());
}

void QuickRateButton::mouseMoveEvent(QMouseEvent* event) {
    if (IgnoresMouse()) {
        event->ignore();
        return;
    }
    CKXButton::mouseMoveEvent(event);
    if (m_pPairButton) {
        // While a mouse button is held, Qt sends the moves to the pressed widget even over the
        // partner, so the partner's hover and pressed state must be set from here.
        const bool inRange = IsInRange(event->position().toPoint());
        m_pPairButton->SetPointerOver(inRange);
        m_pPairButton->SyncPairState(inRange, isDown());
        m_pPairButton->update();
    }
}

void QuickRateButton::mouseReleaseEvent(QMouseEvent* event) {
    if (IgnoresMouse()) {
        event->ignore();
        return;
    }
    CKXButton::mouseReleaseEvent(event);
    // The partner is raised wherever the release happened; whether it counts as a click was
    // settled in the base handler through hitButton.
    if (m_pPairButton)
        m_pPairButton->SyncPairState(false, false);
}

void QuickRateButton::enterEvent(QEnterEvent* event) {
    CKXButton::enterEvent(event);
    // The base handler runs in any case, but the partner is left alone while the mouse is ignored.
    if (m_pPairButton && !IgnoresMouse()) {
        m_pPairButton->SetPointerOver(true);
        m_pPairButton->update();
    }
}

void QuickRateButton::leaveEvent(QEvent* event) {
    CKXButton::leaveEvent(event);
    if (m_pPairButton && !IgnoresMouse()) {
        m_pPairButton->SetPointerOver(false);
        m_pPairButton->update();
    }
}
