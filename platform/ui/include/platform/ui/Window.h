#pragma once
// Widgets as windows of the message-window layer (platform/core MessageQueue.h): a widget that
// takes the system's numbered messages owns a MessageWindowBinding, which registers a handle for
// it on the process-wide queue. Posts, sends and timers then address the widget by that handle,
// exactly as they address the hidden windows of the communication layer: one registry for all.
//
// Rules
// - Bindings are made and destroyed on the UI thread. The handle lives as long as the binding;
//   a binding that is a member of its widget dies with the widget, and from then on a post to
//   the handle is dropped and logged by the queue, a send returns 0 and the timers are gone.
// - A handle is never reused. HandleOfWidget and WidgetOfHandle translate between the two while
//   both live; a widget deleted by its parent before its binding (a binding kept outside the
//   widget) is no longer returned.

#include <QPointer>
#include <QWidget>

#include "platform/core/MessageQueue.h"

namespace platform::ui {

class MessageWindowBinding {
public:
    // Registers a handle for widget whose messages go to handler. UI thread only.
    MessageWindowBinding(QWidget* widget, platform::MessageHandler handler,
                         platform::MessageQueue& queue = platform::MessageQueue::ui());
    ~MessageWindowBinding();
    MessageWindowBinding(const MessageWindowBinding&) = delete;
    MessageWindowBinding& operator=(const MessageWindowBinding&) = delete;

    platform::WindowHandle handle() const { return handle_; }
    QWidget* widget() const { return widget_; }

private:
    platform::MessageQueue& queue_;
    QPointer<QWidget> widget_;
    platform::WindowHandle handle_ = 0;
};

// The handle of a bound widget; 0 for a widget without a binding (or null).
platform::WindowHandle HandleOfWidget(const QWidget* widget);
// The widget of a handle; null when the handle names no bound, living widget.
QWidget* WidgetOfHandle(platform::WindowHandle handle);

}  // namespace platform::ui
