/*
 * Shows a line of text in a small framed window that takes neither focus nor mouse input.
 * showText() stores the text, sizes the window with sizeFor(), keeps it within the work area and
 * shows it; paintEvent() later draws from the stored text, font and colours. sizeFor() and
 * paintEvent() must agree on padding and frame, or the text is cut off.
 */
#include "platform/ui/ToolTip.h"

#include <QPainter>

#include "platform/ui/Color.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

namespace {

constexpr int32_t kPaddingX = 4;
constexpr int32_t kPaddingY = 2;
constexpr ColorRef kFrameColor = Rgb(118, 118, 118);

}  // namespace

ToolTipWindow::ToolTipWindow(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      font_(LogicalFont::fromPoints("MS UI Gothic", 9)) {
    // Keeps the active window active when the tip appears, so typing there is not interrupted.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ToolTipWindow::setTipFont(const LogicalFont& font) {
    font_ = font;
}

void ToolTipWindow::setTipColours(ColorRef background, ColorRef text) {
    background_ = background;
    textColour_ = text;
    update();
}

Size ToolTipWindow::sizeFor(std::string_view utf8) const {
    const ResolvedFont& resolved = ResolveFont(font_);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const int32_t width = resolved.measurer.width(text.toStdU16String());
    const int32_t height = resolved.measurer.metrics().height;
    // The extra 2 is the one-pixel frame on both sides. Text of 50 by 12 gives a window of 60 by
    // 18, and paintEvent() takes 5 and 3 off each side to get back to 50 by 12.
    return {width + 2 * kPaddingX + 2, height + 2 * kPaddingY + 2};
}

void ToolTipWindow::showText(std::string_view utf8, Point screenPoint) {
    if (utf8.empty()) {
        hideTip();
        return;
    }
    text_ = std::string(utf8);
    const Size size = sizeFor(utf8);
    const Rect work = WorkArea();
    Point at = screenPoint;
    // With a right edge of 1920, a tip 60 wide asked for at 1900 moves to 1860. One wider than the
    // work area starts at its left edge, so the beginning of the text stays readable.
    if (at.x + size.cx > work.right)
        at.x = std::max(work.left, work.right - size.cx);
    if (at.y + size.cy > work.bottom)
        at.y = std::max(work.top, work.bottom - size.cy);
    setGeometry(at.x, at.y, size.cx, size.cy);
    show();
    // A tip already on screen at the same place and size would not repaint by itself when just its
    // text changed.
    update();
}

void ToolTipWindow::hideTip() {
    hide();
}

void ToolTipWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    const Rect client = ClientRectOf(this);
    // A colour that was never set is looked up at each paint, so the tip follows the system
    // colours.
    dc.fillRect(client, background_.value_or(GetSystemColor(SystemColor::InfoBackground)));
    dc.frameRect(client, kFrameColor);
    ScopedFont font(dc, font_);
    dc.setTextColor(textColour_.value_or(GetSystemColor(SystemColor::InfoText)));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.drawText(text_, client.deflatedBy(kPaddingX + 1, kPaddingY + 1),
                TextFormat::SingleLine | TextFormat::VCenter | TextFormat::NoPrefix);
}

}  // namespace platform::ui
