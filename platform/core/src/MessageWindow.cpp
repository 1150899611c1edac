/*
 * Ties the life of a queue window to a C++ object and offers free functions that reach windows by
 * handle. The object uses the queue it was given, while the free functions go through
 * MessageQueue::ui().
 */
#include "platform/core/MessageWindow.h"

namespace platform {

MessageWindow::MessageWindow(MessageHandler handler, MessageQueue& queue)
    : queue_(queue), handle_(queue.createWindow(std::move(handler))) {}

MessageWindow::~MessageWindow() {
    destroy();
}

void MessageWindow::destroy() {
    if (handle_ != 0) {
        // The handle is zeroed before destroyWindow runs, so a repeated destroy(), such as the
        // destructor's, does nothing.
        queue_.destroyWindow(std::exchange(handle_, 0));
    }
}

PostStatus PostWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return MessageQueue::ui().post(window, message, wParam, lParam);
}

MessageResult SendWindowMessage(WindowHandle window, uint32_t message, WParam wParam,
                                LParam lParam) {
    return MessageQueue::ui().send(window, message, wParam, lParam);
}

bool IsWindowAlive(WindowHandle window) {
    return MessageQueue::ui().isWindow(window);
}

bool SetWindowTimer(WindowHandle window, std::uintptr_t id, std::chrono::milliseconds interval) {
    return MessageQueue::ui().setTimer(window, id, interval);
}

bool KillWindowTimer(WindowHandle window, std::uintptr_t id) {
    return MessageQueue::ui().killTimer(window, id);
}

}  // namespace platform
