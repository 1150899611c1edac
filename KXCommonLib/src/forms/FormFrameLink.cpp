/*
 * Translates between the client size a form wants and the outer size of the child frame around it.
 * A widget is first tested with dynamic_cast, so any other window, null included, gives false,
 * nullopt or no action. Both sizing functions use the same sum of client size and borders; one
 * resizes the window at once, the other rewrites only the normal rectangle in its placement.
 */
#include "forms/FormFrameLink.h"

#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "platform/ui/WindowOps.h"

namespace kxview {

namespace {

const CKXMDIChildWnd* AsFrame(const QWidget* widget) {
    return dynamic_cast<const CKXMDIChildWnd*>(widget);
}

// With borders of 4 left, 24 top, 4 right and 4 bottom, a client of 300 x 200 needs a frame of 308
// x 228.
platform::ui::Size FrameSizeFor(const CKXMDIChildWnd& frame, platform::ui::Size clientSize) {
    const platform::ui::FrameBorders borders = frame.CalcFrameBorders();
    return {clientSize.cx + borders.left + borders.right,
            clientSize.cy + borders.top + borders.bottom};
}

}  // namespace

bool IsChildFrame(const QWidget* widget) {
    return AsFrame(widget) != nullptr;
}

bool IsDesktopModeChildFrame(const QWidget* widget) {
    const CKXMDIChildWnd* frame = AsFrame(widget);
    return frame && frame->IsDesktopMode();
}

std::optional<platform::ui::Rect> ChildFrameBorders(const QWidget* widget) {
    const CKXMDIChildWnd* frame = AsFrame(widget);
    if (!frame)
        return std::nullopt;
    const platform::ui::FrameBorders borders = frame->CalcFrameBorders();
    // The Rect only carries four widths here, so its width() and height() have no meaning.
    return platform::ui::Rect{borders.left, borders.top, borders.right, borders.bottom};
}

void ResizeChildFrameClient(QWidget* widget, platform::ui::Size clientSize) {
    auto* frame = dynamic_cast<CKXMDIChildWnd*>(widget);
    if (!frame)
        return;
    const platform::ui::Size size = FrameSizeFor(*frame, clientSize);
    if (frame->isOwnMaximized() || frame->isSystemMaximized()) {
        // A maximised frame keeps filling its area: the size is the one it comes back to, and
        // the form is laid out again over the frame's client area.
        if (const std::optional<platform::ui::Rect>& back = frame->restoreRect())
            frame->setRestoreRect(platform::ui::Rect{back->left, back->top, back->left + size.cx,
                                                     back->top + size.cy});
        frame->placePane();
        return;
    }
    // The resize comes first, because the check against the area's edge needs the new size.
    platform::ui::ResizeWindow(widget, size);
    frame->keepInsideClient();
}

void KeepChildFrameNormalSize(QWidget* widget, platform::ui::Size clientSize) {
    const CKXMDIChildWnd* frame = AsFrame(widget);
    if (!frame || frame->GetScreenNo() == "5005" || !frame->GetForm() || frame->isOwnMaximized() ||
        frame->isSystemMaximized()) {
        return;
    }
    // The placement is read whole and only its normal rectangle replaced, so its other fields go
    // back as they came.
    platform::ui::WindowPlacement placement = platform::ui::GetWindowPlacement(widget);
    const platform::ui::Rect now = platform::ui::WindowRectInParent(widget);
    const platform::ui::Size size = FrameSizeFor(*frame, clientSize);
    placement.normal = {now.left, now.top, now.left + size.cx, now.top + size.cy};
    platform::ui::SetWindowPlacement(widget, placement);
}

}  // namespace kxview
