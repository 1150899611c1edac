#pragma once
// A scroll bar that draws each of its looks once and keeps the pixels: a repaint of a look it has
// kept lays those pixels down instead of having the style draw the bar again. Qt's raster engine
// hands the long runs of a drawn scroll bar (its groove's gradient, its edge lines) to worker
// threads and waits for them, several times per paint, so a window repainted whole (a theme
// change) waited longer for one scroll bar than it painted for a grid's cells.
//
// Rules
// - A look is everything the style draws the bar from: its size, state, palette, range, value,
//   page and single steps, orientation, direction and style, and the format of the image painted
//   on. The last four looks painted are remembered. A look is kept the second time it is painted:
//   the first paint of a look draws it as a plain bar does, so a bar scrolled step by step (each
//   step a look of its own) costs no more than a plain bar; keeping a look draws it twice.
// - Pixels are kept only where laying them down gives what drawing gives: a 32-bit image painted
//   without scaling (PainterContext::keptPixelsFormat), a look that covers every pixel of the bar
//   (drawn on two different grounds, it is the same), a bar that is not transient and not under
//   the pointer or a pressed mouse button (its hover and pressed parts are not in the look).
//   Otherwise the bar is drawn as a plain QScrollBar draws it.
// UI thread only.

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <vector>

#pragma GCC visibility push(default)

namespace platform::ui {

class KeptScrollBar : public QScrollBar {
public:
    explicit KeptScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // How many looks are kept as pixels now (for tests).
    std::size_t keptLooks() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect rect;
        int state = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QPalette palette;
        Qt::Orientation orientation = Qt::Horizontal;
        int minimum = 0;
        int maximum = 0;
        int sliderPosition = 0;
        int sliderValue = 0;
        int singleStep = 0;
        int pageStep = 0;
        bool upsideDown = false;
        const QStyle* style = nullptr;
        QImage::Format format = QImage::Format_Invalid;
        bool operator==(const Look& other) const;
    };
    struct KeptLook {
        Look look;
        bool paintedBefore = false;  // false: painted once, as a plain bar draws it
        QImage pixels;               // null once painted before: the look does not cover the bar
    };
    static constexpr std::size_t kKeptLooks = 4;

    QStyleOptionSlider OptionNow() const;
    Look LookNow(QImage::Format format) const;
    bool MayKeep() const;
    // The bar drawn by the style on an image of the look's format filled with ground.
    QImage DrawnOn(const Look& look, QRgb ground) const;
    // The look's entry, made the most recently used; its pixels are null when the bar is to be
    // drawn as a plain bar draws it (a first paint, a look that does not cover the bar).
    const KeptLook& KeptLookOf(const Look& look);

    std::vector<KeptLook> kept_;  // most recently used first
};

}  // namespace platform::ui

#pragma GCC visibility pop
