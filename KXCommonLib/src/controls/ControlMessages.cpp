/*
 * Sends a message to the native window behind a widget and returns its result, or returns 0
 * without sending when the handle is 0.
 */
#include "KXCommonLib/controls/ControlMessages.h"

#include "platform/ui/Window.h"

platform::MessageResult SendToWidget(QWidget* widget, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam) {
    const platform::WindowHandle handle = platform::ui::HandleOfWidget(widget);
    if (handle == 0)
        return 0;
    return platform::MessageQueue::ui().send(handle, message, wParam, lParam);
}
