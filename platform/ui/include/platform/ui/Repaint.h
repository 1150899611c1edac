#pragma once
// Asking windows to repaint: invalidate marks an area as needing paint (painted by the event loop,
// several invalidations merged into one paint), update paints what is marked at once, redraw does
// both for the whole window. A hidden window, or one the screen has not shown yet, paints nothing
// (it is painted when it appears). UI thread only.

#include "platform/ui/Geometry.h"

class QWidget;

namespace platform::ui {

// Marks the whole client area; null does nothing.
void InvalidateWindow(QWidget* widget);
// Marks rect (client coordinates); an empty rectangle does nothing.
void InvalidateWindowRect(QWidget* widget, const Rect& rect);
// Paints now whatever is marked in the widget's top-level window; nothing when nothing is.
void UpdateWindowNow(QWidget* widget);
// Marks the whole client area and paints it now.
void RedrawWindowNow(QWidget* widget);

}  // namespace platform::ui
