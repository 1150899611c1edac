#pragma once
// The capturing pop-up: the base of the small pop-ups that a click opens and that live until one
// mouse release or key ends them (a colour palette, a line-style chooser). Such a pop-up
//   - is a top-most frameless window, shown without taking the activation from its owner;
//   - captures the mouse and the keyboard while it is open, so a release anywhere on the screen
//     and every key reach it, and no other window gets mouse input meanwhile;
//   - ends on a left-button release (inside or outside its window: the subclass says what each
//     means) or on Escape, and on nothing else: losing the activation does not end it;
//   - tells its owner, a message window named by its handle (Window.h), what was chosen, by
//     sending or posting the owner's messages; the subclass decides which;
//   - deletes itself once it has ended: its opener allocates it with new and never deletes it or
//     keeps the pointer.
//
// Opening can fail, as creating a window can: when the owner's handle names no living window
// (the owner went away), or while a test's ScopedPopupCreationFault is alive. open() then
// deletes the pop-up at once and returns false, so nothing leaks and no message ever comes.
//
// UI thread only.

#include <QWidget>
#include <cstdint>

#include "platform/core/MessageQueue.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class CapturingPopup : public QWidget {
public:
    // Opens the pop-up at the rectangle (screen coordinates) and captures mouse and keyboard.
    // On failure the pop-up is deleted before this returns false: the caller must not touch it
    // any more. On success it lives until it ends.
    static bool open(CapturingPopup* popup, const Rect& screenRect);

    platform::WindowHandle owner() const { return owner_; }
    // The window rectangle in screen coordinates, as the pop-up placed itself.
    Rect screenRect() const;
    bool hasEnded() const { return ended_; }

    // How many pop-ups exist now (opened and not yet deleted): lets tests see that every pop-up
    // is freed.
    static int32_t liveCount();

protected:
    explicit CapturingPopup(platform::WindowHandle owner);
    ~CapturingPopup() override;

    // Ends the pop-up: releases the capture, hides the window and deletes the object once the
    // current event has been handled. Later calls do nothing.
    void end();

    // A left-button release, with the release point in screen coordinates and whether it lies
    // inside the window. The default ends the pop-up.
    virtual void leftButtonReleased(Point screenPoint, bool inside);
    // Escape was pressed. The default ends the pop-up.
    virtual void escapePressed();
    // Called once the window is up, before open() returns: place and prepare. The default does
    // nothing.
    virtual void opened() {}

    // The owner's messages. Both do nothing when the owner is gone.
    platform::MessageResult sendToOwner(uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam) const;
    void postToOwner(uint32_t message, platform::WParam wParam, platform::LParam lParam) const;

    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::WindowHandle owner_;
    bool ended_ = false;
};

// For tests: while alive, every CapturingPopup::open fails as if its window could not be made.
class ScopedPopupCreationFault {
public:
    ScopedPopupCreationFault();
    ~ScopedPopupCreationFault();
    ScopedPopupCreationFault(const ScopedPopupCreationFault&) = delete;
    ScopedPopupCreationFault& operator=(const ScopedPopupCreationFault&) = delete;
};

}  // namespace platform::ui
