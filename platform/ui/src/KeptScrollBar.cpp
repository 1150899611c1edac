/*
 * Paints a scroll bar from a stored picture when it looks the same as before, which spares running
 * the style again. paintEvent() checks MayKeep(), asks a PainterContext for a usable pixel format
 * and looks up the current look through KeptLookOf(). If one of these yields nothing, QScrollBar
 * paints as usual. The entries in kept_ stand in order of last use, newest first.
 */
#include "platform/ui/KeptScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/ui/PainterContext.h"

namespace platform::ui {

// Each field that LookNow() fills must be compared here; a missed one would let the picture of a
// different look be shown.
bool KeptScrollBar::Look::operator==(const Look& other) const {
    return rect == other.rect && state == other.state && direction == other.direction &&
           orientation == other.orientation && minimum == other.minimum &&
           maximum == other.maximum && sliderPosition == other.sliderPosition &&
           sliderValue == other.sliderValue && singleStep == other.singleStep &&
           pageStep == other.pageStep && upsideDown == other.upsideDown && style == other.style &&
           format == other.format && palette == other.palette;
}

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

// Entries without pixels are left out: looks painted only once, or whose drawing depended on the
// ground.
std::size_t KeptScrollBar::keptLooks() const {
    return static_cast<std::size_t>(std::count_if(
        kept_.begin(), kept_.end(), [](const KeptLook& k) { return !k.pixels.isNull(); }));
}

QStyleOptionSlider KeptScrollBar::OptionNow() const {
    // As QScrollBar's paint makes it, with no part under the pointer or pressed (MayKeep).
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    return option;
}

KeptScrollBar::Look KeptScrollBar::LookNow(QImage::Format format) const {
    const QStyleOptionSlider option = OptionNow();
    Look look;
    look.rect = option.rect;
    look.state = static_cast<int>(option.state);
    look.direction = option.direction;
    look.palette = option.palette;
    look.orientation = option.orientation;
    look.minimum = option.minimum;
    look.maximum = option.maximum;
    look.sliderPosition = option.sliderPosition;
    look.sliderValue = option.sliderValue;
    look.singleStep = option.singleStep;
    look.pageStep = option.pageStep;
    look.upsideDown = option.upsideDown;
    look.style = style();
    look.format = format;
    return look;
}

bool KeptScrollBar::MayKeep() const {
    // The hovered and pressed parts live in the bar's private state, not in its look.
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    // Transient bars appear and fade by themselves, so a stored picture would not follow them.
    const QStyleOptionSlider option = OptionNow();
    return style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this) == 0;
}

// The option is taken from the bar as it is now, and look gives only size and format, so look must
// describe the bar's present state.
QImage KeptScrollBar::DrawnOn(const Look& look, QRgb ground) const {
    QImage image(look.rect.size(), look.format);
    image.fill(ground);
    QPainter painter(&image);
    // As a painter begun on the bar starts: its text colour, ground, font and direction.
    painter.setPen(palette().color(foregroundRole()));
    painter.setBackground(palette().brush(backgroundRole()));
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    const QStyleOptionSlider option = OptionNow();
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    return image;
}

// The result refers to the front entry, which the next call may replace with another look.
const KeptScrollBar::KeptLook& KeptScrollBar::KeptLookOf(const Look& look) {
    const auto found =
        std::find_if(kept_.begin(), kept_.end(), [&](const KeptLook& k) { return k.look == look; });
    if (found == kept_.end()) {
        // Painted for the first time: drawn as a plain bar draws it, and remembered.
        if (kept_.size() >= kKeptLooks)
            kept_.pop_back();
        kept_.insert(kept_.begin(), KeptLook{look, false, QImage()});
        return kept_.front();
    }
    // Moves the found entry to the front and shifts those before it back: A B C with C found
    // becomes C A B. The back entry is thus the one unused longest, and it is dropped when the
    // list is full.
    std::rotate(kept_.begin(), found, found + 1);
    KeptLook& kept = kept_.front();
    // Pixels are made only at the second painting, so a look that passes once, as during
    // scrolling, costs no extra drawing. A see-through pixel differs between the black and white
    // grounds and empties the picture; the flag stays set, so the test is not repeated for this
    // entry.
    if (!kept.paintedBefore) {
        kept.paintedBefore = true;
        kept.pixels = DrawnOn(look, qRgb(0, 0, 0));
        // Kept only when the style painted every pixel: on another ground it must draw the same.
        if (kept.pixels != DrawnOn(look, qRgb(255, 255, 255)))
            kept.pixels = QImage();
    }
    return kept;
}

void KeptScrollBar::paintEvent(QPaintEvent* event) {
    if (width() <= 0 || height() <= 0 || !MayKeep()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QImage::Format format = QImage::Format_Invalid;
    {
        // This painter serves only to ask for the format. It must end before another painter
        // starts on the bar, here or in QScrollBar::paintEvent().
        QPainter painter(this);
        PainterContext dc(painter, {0, 0, width(), height()});
        format = dc.keptPixelsFormat();
    }
    if (format == QImage::Format_Invalid) {
        QScrollBar::paintEvent(event);
        return;
    }
    const KeptLook& kept = KeptLookOf(LookNow(format));
    if (kept.pixels.isNull()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The picture is opaque and covers the whole bar, so its pixels replace what is there without
    // blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), kept.pixels);
}

}  // namespace platform::ui
