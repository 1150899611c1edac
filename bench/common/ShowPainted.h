#pragma once
// Shows a top-level window and lets the window system expose it: offscreen, as on a desktop, a
// window is exposed by an event that comes after show(), and until then a repaint() paints
// nothing. A benchmark that times a window's paints shows it with ShowPainted, which returns
// once the first paint the expose brings has reached the window; repaints after it paint at
// once. Include directory testing/support/include (the paint counter, header only).

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <chrono>

#include "kxtest/PaintCounter.h"

namespace kxbench {

// Shows the window and runs its events (user input left out) until it has received a paint;
// false when none came within the limit.
inline bool ShowPainted(QWidget& window,
                        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    kxtest::PaintCounter painted(&window);
    window.show();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (painted.paints == 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return painted.paints > 0;
}

}  // namespace kxbench
