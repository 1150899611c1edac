#pragma once
// Knowing whether a paint is in progress, and putting work off until it has ended.
//
// A paint must not open a modal loop: a message box shown from inside a paint handler would run
// the event loop with the widget half painted and the painter active, and any repaint of the same
// widget would re-enter its paint handler. Lazy construction inside a paint (the theme manager,
// the font manager) can find a missing data file, so its error box goes through
// RunWhenPaintEnds: shown at once outside a paint, queued to the event loop during one.
//
// The platform-ui library installs an application event filter when the QApplication starts
// (or at once when the library is loaded later) that wraps every widget's paint event in a
// PaintScope, so every widget counts, not only the layer's own. UI thread only.

#include <functional>

namespace platform::ui {

// Marks a paint in progress for its lifetime; scopes nest.
class PaintScope {
public:
    PaintScope();
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
};

// True while at least one PaintScope lives.
bool IsPainting();

// Runs work now when no paint is in progress; otherwise queues it to the event loop, which runs
// it after the paint has returned (in the order queued).
void RunWhenPaintEnds(std::function<void()> work);

// Installs the application event filter; safe to call more than once. Needs the QApplication.
void InstallPaintTracking();

}  // namespace platform::ui
