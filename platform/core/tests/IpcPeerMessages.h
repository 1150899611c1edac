#pragma once
// The messages the IPC tests and their peer program (helpers/IpcTestPeer.cpp) exchange.

#include <cstdint>

#include "platform/core/MessageQueue.h"

namespace ipctest {

// To the peer's window.
inline constexpr uint32_t kEcho = platform::kUserMessage + 100;      // returns wParam * 2 + lParam
inline constexpr uint32_t kPostBack = platform::kUserMessage + 101;  // posts kPosted(wParam) to
                                                                     // window lParam
inline constexpr uint32_t kSendBack = platform::kUserMessage + 102;  // sends kCallback(wParam) to
                                                                     // window lParam, returns its
                                                                     // result + 1000
inline constexpr uint32_t kHang = platform::kUserMessage + 103;      // sends kCallback(wParam) to
                                                                 // window lParam, then blocks until
                                                                 // a line on its standard input
inline constexpr uint32_t kDie = platform::kUserMessage + 104;  // ends the peer without answering
// Waits 300 ms, then sends kCallback(wParam) to window lParam; returns its result + 1000.
inline constexpr uint32_t kSendBackLater = platform::kUserMessage + 105;
// Posts kPosted(0 .. wParam - 1) to window lParam as fast as the socket takes them.
inline constexpr uint32_t kFloodBack = platform::kUserMessage + 106;
// To the test's window.
inline constexpr uint32_t kPosted = platform::kUserMessage + 110;
inline constexpr uint32_t kCallback = platform::kUserMessage + 111;

}  // namespace ipctest
