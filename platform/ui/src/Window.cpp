#include "platform/ui/Window.h"

#include <unordered_map>

namespace platform::ui {

namespace {

// The property that carries a widget's handle, so a widget finds its handle without a lookup.
constexpr const char* kHandleProperty = "kxWindowHandle";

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
        widget->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(handle_));
}

MessageWindowBinding::~MessageWindowBinding() {
    if (handle_ == 0)
        return;
    queue_.destroyWindow(handle_);
    WindowRegistry().erase(handle_);
    if (widget_ && HandleOfWidget(widget_) == handle_)
        widget_->setProperty(kHandleProperty, QVariant());
}

platform::WindowHandle HandleOfWidget(const QWidget* widget) {
    if (!widget)
        return 0;
    const QVariant value = widget->property(kHandleProperty);
    return value.isValid() ? static_cast<platform::WindowHandle>(value.toULongLong()) : 0;
}

QWidget* WidgetOfHandle(platform::WindowHandle handle) {
    const auto found = WindowRegistry().find(handle);
    return found == WindowRegistry().end() ? nullptr : found->second.data();
}

}  // namespace platform::ui
