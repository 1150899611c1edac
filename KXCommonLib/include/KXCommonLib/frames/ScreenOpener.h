#pragma once
// The screen that asked for another one to open (an order form from the chart): while it is set,
// a screen that opens without a place of its own (no saved place, not from a layout) stands
// beside it inside the main window, right of it where it fits, else left of it, instead of at
// the screen area's corner over the other screens. UI thread.

class QWidget;

#pragma GCC visibility push(default)

class ScopedScreenOpener {
public:
    // opener: the asking screen's frame (the active one), or null.
    explicit ScopedScreenOpener(QWidget* opener);
    ~ScopedScreenOpener();
    ScopedScreenOpener(const ScopedScreenOpener&) = delete;
    ScopedScreenOpener& operator=(const ScopedScreenOpener&) = delete;

private:
    QWidget* previous_;
};

// The opener of the screen being opened now, or null.
QWidget* CurrentScreenOpener();

#pragma GCC visibility pop
