#pragma once
// What a form asks of the child frame that hosts it. Kept in one place so the form's code does
// not depend on the frame's internals.

#include <QWidget>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace kxview {

// True when widget is a screen child frame.
bool IsChildFrame(const QWidget* widget);
// True when widget is a screen child frame that floats outside the main window.
bool IsDesktopModeChildFrame(const QWidget* widget);
// The border widths (left, top with the caption, right, bottom) of a child frame; nullopt for any
// other window.
std::optional<platform::ui::Rect> ChildFrameBorders(const QWidget* widget);
// Resizes a child frame so that its client area has the size (no activation), and moves it back
// inside its client's area if it grew past the edge; a maximised frame keeps its size, takes the
// new one as the size it is restored to, and lays its form out again over its client area.
// Nothing for any other window.
void ResizeChildFrameClient(QWidget* widget, platform::ui::Size clientSize);
// After a font change: a child frame that hosts a loaded screen other than "5005" and is not
// maximised keeps its current top-left and the new size as its normal rectangle.
void KeepChildFrameNormalSize(QWidget* widget, platform::ui::Size clientSize);

}  // namespace kxview
