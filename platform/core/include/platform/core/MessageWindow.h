#pragma once
// Hidden message windows on the process-wide UI queue, and the calls that address them by handle.
// The rules of delivery, ownership and timers are those of MessageQueue.h.

#include <chrono>
#include <memory>
#include <typeinfo>

#include "platform/core/MessageQueue.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// A window that lives as long as this object: the handle is registered on construction and
// destroyed (its queued records freed, its timers killed) on destruction. UI thread only.
class MessageWindow {
public:
    explicit MessageWindow(MessageHandler handler, MessageQueue& queue = MessageQueue::ui());
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    WindowHandle handle() const { return handle_; }
    // Destroys the window now; handle() is 0 afterwards.
    void destroy();

private:
    MessageQueue& queue_;
    WindowHandle handle_ = 0;
};

// The calls below act on MessageQueue::ui().

// Any thread. Posts a record that owns nothing.
PostStatus PostWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Any thread. Posts a record that owns *record; the queue frees it after delivery or when the
// window is gone (also when this call fails). The receiver takes it back with TakeOwnedRecord<T>.
template <typename T>
PostStatus PostOwnedRecord(WindowHandle window, uint32_t message, WParam wParam,
                           std::unique_ptr<T> record, MessageQueue& queue = MessageQueue::ui()) {
    return queue.post(
        window, message, wParam, reinterpret_cast<LParam>(record.release()),
        [](WParam, LParam lParam) { delete reinterpret_cast<T*>(lParam); }, &typeid(T));
}

// UI thread, in the handler of a posted message. Takes the record a PostOwnedRecord<T> posted:
// the queue no longer frees it. Null, and the message left as it is, when the message owns no
// record of type T (a send, a timer, a post without a record or with a record of another type).
// The type is compared by std::type_info, so poster and receiver may sit in different shared
// libraries.
template <typename T>
std::unique_ptr<T> TakeOwnedRecord(Message& message) {
    if (message.deleter == nullptr || message.recordType == nullptr ||
        *message.recordType != typeid(T)) {
        return nullptr;
    }
    std::unique_ptr<T> record(reinterpret_cast<T*>(message.lParam));
    message.takeRecord();
    return record;
}

// UI thread. Calls the handler now; 0 when the window does not exist.
MessageResult SendWindowMessage(WindowHandle window, uint32_t message, WParam wParam,
                                LParam lParam);

bool IsWindowAlive(WindowHandle window);
bool SetWindowTimer(WindowHandle window, std::uintptr_t id, std::chrono::milliseconds interval);
bool KillWindowTimer(WindowHandle window, std::uintptr_t id);

}  // namespace platform

#pragma GCC visibility pop
