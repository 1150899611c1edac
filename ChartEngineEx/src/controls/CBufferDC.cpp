#include "ChartEngineEx/controls/CBufferDC.h"

#include "platform/ui/Bitmap.h"

using namespace platform::ui;

CBufferDC::CBufferDC(DrawingContext& destination, const Rect& rc)
    : destination_(destination), rect_(rc.isEmpty() ? destination.clipBox() : rc) {
    image_ = QImage(std::max(rect_.width(), 1), std::max(rect_.height(), 1),
                    QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::black);
    painter_.emplace(&image_);
    // The image holds the rectangle only; the painter's origin puts it where it lies on the
    // destination, so the caller draws in the destination's coordinates.
    painter_->translate(-rect_.left, -rect_.top);
    context_.emplace(*painter_, rect_.isEmpty() ? Rect{} : rect_);
}

CBufferDC::~CBufferDC() {
    context_.reset();
    painter_.reset();
    if (rect_.isEmpty())
        return;
    const std::shared_ptr<const Bitmap> finished = Bitmap::fromImage(image_);
    destination_.bitBlt(rect_, finished.get(), {0, 0}, BlitOp::Copy);
}
