#pragma once
// The chart window's parent in tests: a widget bound to a window handle that records every
// WM_USER+N message it receives, in order, with its payload decoded while it is still valid (a
// text sent with a message lives only during the send).
//
// Decoding follows the chart window's notifications to its parent: both words of wParam; the
// texts of the order messages (+92 to +96, +98: side or screen code text in wParam, price text
// in lParam); the pane title buffer of +84; the pane key text of +29 (a std::string the pane
// keeps). Records passed by pointer (+21, +22) are decoded by a decoder the test registers for
// that message, which turns the record into text. Messages below WM_USER are recorded with N
// negative.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/ui/Window.h"

namespace charttest {

struct ParentMessage {
    int32_t n = 0;  // message - WM_USER
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
    uint16_t wLow = 0;  // LOWORD(wParam), HIWORD(wParam)
    uint16_t wHigh = 0;
    std::optional<std::string> wText;  // a text wParam points to
    std::optional<std::string> lText;  // a text lParam points to
    std::string record;                // what a registered decoder made of lParam
};

class ParentStandIn : public QWidget {
public:
    using RecordDecoder = std::function<std::string(platform::LParam lParam)>;

    ParentStandIn();

    platform::WindowHandle handle() const { return binding_.handle(); }
    const std::vector<ParentMessage>& messages() const { return messages_; }
    // The messages with the number WM_USER+n, in order.
    std::vector<ParentMessage> messagesOf(int32_t n) const;
    void clear() { messages_.clear(); }
    // Turns lParam of every WM_USER+n into text while the sender still holds it.
    void decodeRecord(int32_t n, RecordDecoder decoder) { decoders_[n] = std::move(decoder); }
    // One line per message, for failure output.
    std::string dump() const;

private:
    platform::MessageResult receive(platform::Message& message);

    std::vector<ParentMessage> messages_;
    std::map<int32_t, RecordDecoder> decoders_;
    platform::ui::MessageWindowBinding binding_;
};

}  // namespace charttest
