#pragma once
// The pacing state of the client-agent bridge: one record per request path ever sent, with the
// requests of that path that wait for their turn. UI thread only.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

namespace kxl {
class AsyncReplyHandler;
}
class CVodavoZeverWnd;

// One queued request. Copies share the message.
struct CRequestUnitInfo {
    CVodavoZeverWnd* owner = nullptr;  // whose wait state the request raises; not owned
    // Checked before the request leaves: a request whose window is gone by then is released
    // without being sent. 0: the request has no window to outlive and always leaves.
    platform::WindowHandle requesterWindow = 0;
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> message;
    kxl::AsyncReplyHandler* handler = nullptr;  // not owned
    void* user = nullptr;
    bool waitCursor = false;
    // Made on behalf of another process (the spreadsheet add-in): it waits behind the program's
    // own requests of its path, and only kMaxPeerRequestsQueuedPerPath such may wait.
    bool forPeer = false;
};

// The pacing period of one request path.
inline constexpr std::chrono::milliseconds kRequestPacingInterval{600};

// Requests made on behalf of another process that may wait in one path's queue.
inline constexpr std::size_t kMaxPeerRequestsQueuedPerPath = 8;

struct CAPIRequestDataInfo {
    static constexpr int32_t kNoTimer = -1;

    std::string path;
    int32_t timerId = kNoTimer;  // the running pacing timer (the path's table id) or kNoTimer
    std::deque<CRequestUnitInfo> queue;  // oldest first

    bool isIdle() const { return timerId == kNoTimer && queue.empty(); }
    // Queued requests of the program's own (not made on behalf of another process).
    std::size_t ownQueued() const {
        std::size_t count = 0;
        for (const CRequestUnitInfo& unit : queue) {
            count += unit.forPeer ? 0 : 1;
        }
        return count;
    }
};
