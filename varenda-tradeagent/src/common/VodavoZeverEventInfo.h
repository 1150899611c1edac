#pragma once
// One event carried from any thread to the gateway agent's window (WM_CLIENT_AGENT_EVENT, wParam
// = kind). The poster allocates it; the window frees it after dispatch.

#include <cstdint>
#include <memory>
#include <string>

#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/ErrorInfo.h"

namespace kxl {

struct VodavoZeverEventInfo {
    int kind = 0;
    // The failed request operation of a reply-handler error; posted on the UI thread only (its
    // reference count is not atomic).
    RefCountedPtr<AsyncRequestOperation> operation;
    std::string text1;
    std::string text2;
    std::unique_ptr<ErrorInfo> error;
    // A NUL-terminated copy of a notice's JSON text and its length without the NUL.
    std::unique_ptr<char[]> buffer;
    uint32_t length = 0;
};

}  // namespace kxl
