#pragma once
// Surfaces to draw on outside a widget's paint event.
//
// MemorySurface: an image with its own drawing context, the off-screen bitmap the chart composes
// its panes in before it copies them to the window (bitBlt).
//
// WindowSurface: the front image a widget paints from. Code draws into it at any time, also
// outside paint events (rubber bands, selection marks, the cross cursor drawn with XOR), and
// flushes the rectangle it changed; the widget's paint event copies the image to the screen.
// Because the image keeps what was drawn, an XOR mark drawn a second time into it restores the
// pixels under it, as it does on a window's device context. The widget is made opaque (no
// background is erased before it paints): the image is all it shows. When the widget is
// resized the image keeps what it holds at the top-left and new parts start in the fill colour.
//
// Both contexts stay valid until the surface is resized or destroyed. UI thread only.

#include <QImage>
#include <QObject>
#include <memory>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"

class QPaintEvent;
class QWidget;

namespace platform::ui {

class PainterContext;

class MemorySurface {
public:
    // An image of the size filled with fill; an empty size makes an empty surface that draws
    // nothing.
    explicit MemorySurface(Size size, ColorRef fill = Rgb(0, 0, 0));
    ~MemorySurface();
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    DrawingContext& dc();
    const QImage& image() const { return image_; }
    Size size() const { return {image_.width(), image_.height()}; }
    // A new image of the size, holding the old image's pixels at the top-left and fill
    // elsewhere; the context is made anew (references to the old one become invalid).
    void resize(Size size, ColorRef fill = Rgb(0, 0, 0));

private:
    QImage image_;
    std::unique_ptr<PainterContext> dc_;
};

class WindowSurface : public QObject {
public:
    // Follows the widget's size from now on; the widget must outlive the surface.
    explicit WindowSurface(QWidget& widget, ColorRef fill = Rgb(0, 0, 0));
    ~WindowSurface() override;

    // The context that draws into the front image.
    DrawingContext& dc() { return image_.dc(); }
    const QImage& image() const { return image_.image(); }
    // Shows what was drawn in rect at the next paint of the widget (the widget is asked to
    // repaint that rectangle; nothing is redrawn into the image).
    void flush(const Rect& rect);
    // Copies the event's rectangle of the image to the widget: the body of the widget's
    // paintEvent (after it has drawn anything it wants to redraw into dc()).
    void paint(QPaintEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& widget_;
    ColorRef fill_;
    MemorySurface image_;
};

}  // namespace platform::ui
