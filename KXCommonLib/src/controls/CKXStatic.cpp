/*
 * Paints a label or panel: a bordered fill, text that ends in an ellipsis where it does not fit,
 * and an optional suffix. Colours and font come in through setters or through messages handled by
 * OnMessage, which store them for the next Draw. Draw works on any context and rectangle it is
 * given; paintEvent hands it the client area. Besides painting, a control built as Framework keeps
 * itself stacked beneath the siblings that lie inside it.
 */
#include "KXCommonLib/controls/CKXStatic.h"

#include <QPaintEvent>
#include <QPainter>

#include "KXCommonLib/controls/CCtrlManager.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

// CKXTabCtrl uses this too, for its labels when the font manager has no font and as a lower bound
// when it works out the tabs height.
LogicalFont DefaultGuiFont() {
    return LogicalFont::fromPoints("MS UI Gothic", 9);
}

CKXStatic::CKXStatic(QWidget* parent, Alignment alignment, Build build)
    : QWidget(parent),
      alignment_(alignment),
      build_(build),
      binding_(this, [this](platform::Message& m) { return OnMessage(m); }) {}

void CKXStatic::SetWindowText(std::string_view utf8) {
    text_ = std::string(utf8);
    update();
}

// The colours are looked up here and stored, so a change of theme needs another call; the theme
// message makes one. A border of -1 takes the background's colour, so no outline stands out.
void CKXStatic::SetColorIndex(int16_t text, int16_t background, int16_t border) {
    textIndex_ = text;
    backgroundIndex_ = background;
    borderIndex_ = border;
    textColor_ = ThemeManager()->GetColor(text);
    backgroundColor_ = ThemeManager()->GetColor(background);
    borderColor_ = ThemeManager()->GetColor(border == -1 ? background : border);
}

// Sets the colours directly and leaves the stored theme indices as they were. A border of 0 means
// the background's colour.
void CKXStatic::SetColor(ColorRef text, ColorRef background, ColorRef border) {
    textColor_ = text;
    backgroundColor_ = background;
    borderColor_ = border == 0 ? background : border;
}

void CKXStatic::SetPostFix(std::string_view utf8, int16_t colorIndex) {
    suffix_ = std::string(utf8);
    suffixColor_ = ThemeManager()->GetColor(colorIndex);
}

platform::MessageResult CKXStatic::OnMessage(platform::Message& message) {
    switch (message.message) {
        case kThemeChangeMessage: {
            if (build_ == Build::AddIn)
                return 0;  // the add-in's windows are coloured by SetColor alone
            theme_ = static_cast<int32_t>(message.lParam);
            // With a null wParam only the theme number changes and the colours stay.
            if (const auto* info = reinterpret_cast<const CColorInfo*>(message.wParam))
                SetColorIndex(info->nColor1, info->nColor2, info->nColor3);
            return 0;
        }
        case kSetFontMessage:
            font_ = static_cast<FontHandle>(message.wParam);
            // The low word of lParam is the redraw flag, as with WM_SETFONT; when it is 0 the font
            // shows at the next paint.
            if ((message.lParam & 0xFFFF) != 0)
                update();
            return 0;
        case kGetFontMessage:
            return static_cast<platform::MessageResult>(font_);
        default:
            return 0;
    }
}

LogicalFont CKXStatic::CurrentFont() {
    // The control holds a handle, not the font, and resolves it on each call, so a destroyed font
    // leads to the default font.
    if (font_ != 0) {
        if (const Font* font = Font::fromHandle(font_))
            return font->logical();
        font_ = 0;  // the font was destroyed: forget it
    }
    return DefaultGuiFont();
}

void CKXStatic::Draw(DrawingContext& dc, const Rect& rect) {
    ScopedDrawingState state(dc);
    // One rectangle call draws both fill and outline, so a transparent control has neither.
    if (!transparent_) {
        const ColorRef fill = backgroundColor_ == kNoColor ? GetSystemColor(SystemColor::ButtonFace)
                                                           : backgroundColor_;
        ScopedPen pen(dc, Pen::solid(borderColor_));
        ScopedBrush brush(dc, Brush::solid(fill));
        dc.rectangle(rect);
    }
    dc.selectFont(CurrentFont());
    dc.setTextColor(textColor_ == kNoColor ? GetSystemColor(SystemColor::ButtonText) : textColor_);
    dc.setBackgroundMode(BackgroundMode::Transparent);

    const bool multiLine = text_.find('\n') != std::string::npos;
    TextFormat format = TextFormat::EndEllipsis | TextFormat::NoPrefix;
    // Vertical centring works on a single line only; text with a line break starts at the top.
    if (!multiLine)
        format = format | TextFormat::SingleLine | TextFormat::VCenter;
    if (alignment_ == kAlignCenter)
        format = format | TextFormat::Center;
    else if (alignment_ == kAlignRight)
        format = format | TextFormat::Right;

    // One pixel goes to the border, two more above and below for several lines, then the side
    // margin. A 100 by 40 rectangle with two lines and a margin of 4 leaves 90 by 34.
    Rect textRect = rect.deflatedBy(1, 1);
    if (multiLine)
        textRect = textRect.deflatedBy(0, 2);
    textRect = textRect.deflatedBy(textMargin_, 0);

    // Measured here because the font is already selected. The full text becomes the tooltip only
    // when a single line is too wide; otherwise the tooltip is cleared. Clearing the flag keeps
    // later paints from measuring again.
    if (tooltipPending_ != 0) {
        const bool cut = !multiLine && dc.textExtent(text_).cx > textRect.width();
        setToolTip(cut ? QString::fromStdString(text_) : QString());
        tooltipPending_ = 0;
    }
    dc.drawText(text_, textRect, format);
    if (!suffix_.empty()) {
        // After the text: with right alignment the suffix overprints the text's ending.
        Rect suffixRect = textRect;
        // Text 40 pixels wide moves the suffix 40 pixels to the right of where the text began.
        if (alignment_ == kAlignLeft)
            suffixRect.left += dc.textExtent(text_).cx;
        dc.setTextColor(suffixColor_);
        dc.drawText(suffix_, suffixRect, format);
    }
}

std::vector<QWidget*> CKXStatic::SiblingsInside() const {
    std::vector<QWidget*> inside;
    // Both rectangles are in the parent's coordinates; a sibling that only overlaps the edge does
    // not count.
    const Rect own = WindowRectInParent(this);
    for (QWidget* sibling : ChildWindows(ParentWindow(this))) {
        if (sibling != this && own.containsRect(WindowRectInParent(sibling)))
            inside.push_back(sibling);
    }
    return inside;
}

void CKXStatic::StackUnderSiblingsInside() {
    // Only this control moves (down, under the lowest sibling inside it that lies below it), so
    // a restack never starts another control's restack.
    for (QWidget* sibling : ChildWindows(ParentWindow(this))) {
        // The walk goes from the lowest sibling upwards, so the first match is the lowest one
        // inside.
        if (sibling == this)
            return;  // none inside lies below
        if (!sibling->isWindow() &&
            WindowRectInParent(this).containsRect(WindowRectInParent(sibling))) {
            // Going under the lowest match puts this control under the others inside as well. The
            // ZOrderChange this raises comes back here and stops at the check for this control.
            stackUnder(sibling);
            return;
        }
    }
}

bool CKXStatic::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            if (build_ == Build::Framework)
                StackUnderSiblingsInside();
            break;
        default:
            break;
    }
    return handled;
}

void CKXStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    // Transparent: the parent's background, painted beneath, shows through. The controls on a
    // panel are stacked above it, so they are drawn after it without being asked.
    Draw(dc, ClientRectOf(this));
}
