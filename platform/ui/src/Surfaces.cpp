#include "platform/ui/Surfaces.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/PainterContext.h"
#include "platform/ui/QtColor.h"

namespace platform::ui {

namespace {

QImage FilledImage(Size size, ColorRef fill) {
    QImage image(std::max(size.cx, 0), std::max(size.cy, 0), QImage::Format_RGB32);
    image.fill(QColorOf(fill));
    return image;
}

}  // namespace

MemorySurface::MemorySurface(Size size, ColorRef fill)
    : image_(FilledImage(size, fill)), dc_(std::make_unique<PainterContext>(image_)) {}

MemorySurface::~MemorySurface() = default;

DrawingContext& MemorySurface::dc() {
    return *dc_;
}

void MemorySurface::resize(Size size, ColorRef fill) {
    dc_.reset();
    QImage next = FilledImage(size, fill);
    if (!image_.isNull() && !next.isNull()) {
        QPainter copy(&next);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(QPoint(0, 0), image_);
    }
    image_ = std::move(next);
    dc_ = std::make_unique<PainterContext>(image_);
}

WindowSurface::WindowSurface(QWidget& widget, ColorRef fill)
    : widget_(widget), fill_(fill), image_({widget.width(), widget.height()}, fill) {
    widget_.setAttribute(Qt::WA_OpaquePaintEvent);
    widget_.setAttribute(Qt::WA_NoSystemBackground);
    widget_.setAutoFillBackground(false);
    widget_.installEventFilter(this);
}

WindowSurface::~WindowSurface() {
    widget_.removeEventFilter(this);
}

void WindowSurface::flush(const Rect& rect) {
    const Rect shown = rect.intersectedWith({0, 0, widget_.width(), widget_.height()});
    if (!shown.isEmpty()) {
        widget_.update(QRect(shown.left, shown.top, shown.width(), shown.height()));
    }
}

void WindowSurface::paint(QPaintEvent& event) {
    QPainter painter(&widget_);
    const QImage& front = image_.image();
    // Where the painter draws into an image of the front image's format without scaling (the
    // raster backing store), each rectangle of the region is copied row by row by address: the
    // flushed strips of a pointer move are a few rows and one-pixel columns across the window,
    // and the painter's image drawing goes through its blending for every row of a column.
    const QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    const QTransform toDevice = painter.deviceTransform();
    if (device != nullptr && device->devType() == QInternal::Image &&
        toDevice.type() <= QTransform::TxTranslate && toDevice.dx() == std::floor(toDevice.dx()) &&
        toDevice.dy() == std::floor(toDevice.dy())) {
        auto& target = *static_cast<QImage*>(device);
        if (target.format() == front.format() && target.depth() == 32 &&
            target.devicePixelRatio() == 1.0) {
            const QPoint offset(static_cast<int>(toDevice.dx()), static_cast<int>(toDevice.dy()));
            uchar* to = target.bits();
            const uchar* from = front.constBits();
            const auto toStride = static_cast<std::size_t>(target.bytesPerLine());
            const auto fromStride = static_cast<std::size_t>(front.bytesPerLine());
            for (const QRect& area : event.region()) {
                const QRect copied =
                    area.intersected(front.rect()).intersected(target.rect().translated(-offset));
                if (copied.isEmpty()) {
                    continue;
                }
                const auto bytes = static_cast<std::size_t>(copied.width()) * 4;
                const uchar* row = from + static_cast<std::size_t>(copied.top()) * fromStride +
                                   static_cast<std::size_t>(copied.left()) * 4;
                uchar* out = to + static_cast<std::size_t>(copied.top() + offset.y()) * toStride +
                             static_cast<std::size_t>(copied.left() + offset.x()) * 4;
                if (bytes == 4) {  // a column: one pixel a row, without a call per row
                    for (int y = copied.top(); y <= copied.bottom();
                         ++y, row += fromStride, out += toStride) {
                        std::memcpy(out, row, 4);
                    }
                    continue;
                }
                for (int y = copied.top(); y <= copied.bottom();
                     ++y, row += fromStride, out += toStride) {
                    std::memcpy(out, row, bytes);
                }
            }
            return;
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Each rectangle of the region on its own: the flushed strips of an XOR line pair span the
    // window while covering few pixels, and copying their bounding rectangle would copy most of
    // the window per move. Clipped to one rectangle the copy is a plain copy of rows; under the
    // paint region's clip it would go through the general blending (for a tall strip one run
    // per row, handed to worker threads).
    for (const QRect& area : event.region()) {
        painter.setClipRect(area);
        painter.drawImage(area.topLeft(), front, area);
    }
}

bool WindowSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (size.width() != image_.size().cx || size.height() != image_.size().cy) {
            image_.resize({size.width(), size.height()}, fill_);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
