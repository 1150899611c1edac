#pragma once
// The buffered drawing context of the owner-drawn controls: a drawing function draws one item into
// an off-screen image of the item's rectangle and the finished item reaches the destination in one
// copy when the buffer goes out of scope, so a menu item never flickers while it is drawn.
//
// The buffer uses the destination's coordinates: the caller draws at the same points it would
// draw at on the destination. Only the rectangle is copied back; an empty rectangle stands for the
// destination's clip box. The buffer starts black: the caller paints every pixel of its
// rectangle. It lives on the stack of one drawing function. UI thread only.
//
// Layer: view.

#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/PainterContext.h"

#pragma GCC visibility push(default)

class CBufferDC {
public:
    CBufferDC(platform::ui::DrawingContext& destination, const platform::ui::Rect& rc);
    // Copies the rectangle to the destination.
    ~CBufferDC();
    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;

    // The context to draw with, in the destination's coordinates.
    platform::ui::DrawingContext& dc() { return *context_; }
    const platform::ui::Rect& rect() const { return rect_; }

private:
    platform::ui::DrawingContext& destination_;
    platform::ui::Rect rect_;
    QImage image_;
    std::optional<QPainter> painter_;
    std::optional<platform::ui::PainterContext> context_;
};

#pragma GCC visibility pop
