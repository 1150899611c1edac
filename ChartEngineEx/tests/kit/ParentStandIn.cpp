/*
 * Turns each window message into a ParentMessage while the handler runs, copying pointed-to text
 * at once because the sender may free or change it afterwards. The binding passes a message to
 * receive, which splits wParam, reads texts by message number, runs a decoder registered for that
 * number and appends the result. messagesOf and dump work from that list later and follow no
 * sender pointers. A decoder has to be registered before its message arrives, since nothing is
 * decoded afterwards.
 */
#include "kit/ParentStandIn.h"

#include <sstream>

namespace charttest {

namespace {

// Zero gives no value, which keeps an absent text distinct from an empty one; any other address
// must point to zero-terminated text.
std::optional<std::string> TextAt(uintptr_t address) {
    if (address == 0) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(address));
}

}  // namespace

ParentStandIn::ParentStandIn()
    : binding_(this, [this](platform::Message& message) { return receive(message); }) {
    resize(640, 480);
}

platform::MessageResult ParentStandIn::receive(platform::Message& message) {
    ParentMessage m;
    // Both numbers become signed before the subtraction, so a message below WM_USER gives a
    // negative n rather than a huge one.
    m.n = static_cast<int32_t>(message.message) - static_cast<int32_t>(platform::kUserMessage);
    m.wParam = message.wParam;
    m.lParam = message.lParam;
    // A wParam of (7 << 16) | 1 gives wLow 1 and wHigh 7.
    m.wLow = static_cast<uint16_t>(message.wParam & 0xFFFF);
    m.wHigh = static_cast<uint16_t>((message.wParam >> 16) & 0xFFFF);
    const auto w = static_cast<uintptr_t>(message.wParam);
    const auto l = static_cast<uintptr_t>(message.lParam);
    switch (m.n) {
        case 29:
            if (w != 0) {
                m.wText = *reinterpret_cast<const std::string*>(w);
            }
            break;
        case 84:
            if (l != 0) {
                // A 260-byte buffer: the text up to its first zero, never past the buffer.
                const char* buffer = reinterpret_cast<const char*>(l);
                size_t length = 0;
                // The bound is tested before the byte is read, so a buffer without a terminator
                // gives exactly 260 characters.
                while (length < 260 && buffer[length] != '\0') {
                    ++length;
                }
                m.lText = std::string(buffer, length);
            }
            break;
        case 92:
            m.lText = TextAt(l);
            break;
        case 93:
            m.wText = TextAt(w);
            break;
        case 94:
        case 95:
        case 96:
        case 98:
            m.wText = TextAt(w);
            m.lText = TextAt(l);
            break;
        default:
            break;
    }
    // Separate from the switch, so one message can carry both a text and a record; a zero lParam
    // never reaches the decoder.
    if (auto decoder = decoders_.find(m.n); decoder != decoders_.end() && message.lParam != 0) {
        m.record = decoder->second(message.lParam);
    }
    messages_.push_back(std::move(m));
    return 0;
}

std::vector<ParentMessage> ParentStandIn::messagesOf(int32_t n) const {
    std::vector<ParentMessage> found;
    for (const ParentMessage& m : messages_) {
        if (m.n == n) {
            found.push_back(m);
        }
    }
    return found;
}

std::string ParentStandIn::dump() const {
    std::ostringstream out;
    for (const ParentMessage& m : messages_) {
        out << "WM_USER+" << m.n << " w=" << m.wParam << " (" << m.wLow << ',' << m.wHigh
            << ") l=" << m.lParam;
        if (m.wText) {
            out << " wText=\"" << *m.wText << '"';
        }
        if (m.lText) {
            out << " lText=\"" << *m.lText << '"';
        }
        if (!m.record.empty()) {
            out << " record=" << m.record;
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace charttest
