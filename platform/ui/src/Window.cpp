/*
 * Ties a widget to a window handle made by a message queue, so that each can be looked up from the
 * other. Handles map to widgets in one process-wide registry, and widgets carry their handle in
 * their tag; the binding's constructor fills both and its destructor clears both.
 */
#include "platform/ui/Window.h"

#include <unordered_map>

#include "WidgetTags.h"

namespace platform::ui {

namespace {

std::unordered_map<platform::WindowHandle, QPointer<QWidget>>& WindowRegistry() {
    static std::unordered_map<platform::WindowHandle, QPointer<QWidget>> registry;
    return registry;
}

}  // namespace

MessageWindowBinding::MessageWindowBinding(QWidget* widget, platform::MessageHandler handler,
                                           platform::MessageQueue& queue)
    : queue_(queue), widget_(widget) {
    handle_ = queue_.createWindow(std::move(handler));
    if (handle_ == 0)
        return;
    WindowRegistry()[handle_] = widget;
    if (widget)
        detail::WidgetTagOf(widget).handle = handle_;
}

MessageWindowBinding::~MessageWindowBinding() {
    if (handle_ == 0)
        return;
    queue_.destroyWindow(handle_);
    WindowRegistry().erase(handle_);
    // The tag is cleared only while it still holds this handle, so a newer binding on the same
    // widget keeps its own.
    if (widget_ && HandleOfWidget(widget_) == handle_)
        detail::WidgetTagOf(widget_).handle = 0;
}

platform::WindowHandle HandleOfWidget(const QWidget* widget) {
    const detail::WidgetTag* tag = detail::FindWidgetTag(widget);
    return tag != nullptr ? tag->handle : 0;
}

QWidget* WidgetOfHandle(platform::WindowHandle handle) {
    const auto found = WindowRegistry().find(handle);
    return found == WindowRegistry().end() ? nullptr : found->second.data();
}

}  // namespace platform::ui
