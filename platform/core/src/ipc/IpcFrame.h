#pragma once
// The one frame of the window-message protocol between processes. A SOCK_SEQPACKET socket keeps
// frame boundaries, so every datagram must be exactly one frame.

#include <cstddef>
#include <cstdint>

namespace platform::ipc {

inline constexpr uint32_t kFrameMagic = 0x3157584b;  // "KXW1" in memory order

enum class FrameKind : uint16_t {
    Post = 1,
    Send = 2,
    Reply = 3,
};

// Reply codes (Reply frames only).
enum class ReplyCode : uint16_t {
    Answered = 0,
    NoSuchWindow = 1,
    Busy = 2,
};

struct Frame {
    uint32_t magic;
    uint16_t kind;
    uint16_t code;    // ReplyCode in a Reply, 0 otherwise
    uint64_t call;    // Send and its Reply: the sender's call number
    uint64_t window;  // Post and Send: the target's local handle
    uint32_t message;
    // Send only: when the sender's handler is serving a send of the target's process, the low
    // 32 bits of that send's call number (never 0); 0 otherwise. It lets a target that holds
    // incoming sends serve the ones its own waiting send caused.
    uint32_t within;
    uint64_t wParam;
    int64_t lParam;  // the handler's result in a Reply
};
static_assert(sizeof(Frame) == 48);
static_assert(offsetof(Frame, kind) == 4);
static_assert(offsetof(Frame, call) == 8);
static_assert(offsetof(Frame, window) == 16);
static_assert(offsetof(Frame, message) == 24);
static_assert(offsetof(Frame, wParam) == 32);
static_assert(offsetof(Frame, lParam) == 40);

}  // namespace platform::ipc
