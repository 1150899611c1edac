#pragma once
// The record a transfer posts to the URL-loading event window, one per event
// (WM_URL_LOADING_EVENT, wParam the event kind of UserMessageConstants).

#include <memory>
#include <vector>

#include "tradeagent-api/ErrorInfo.h"

namespace kxl {

class AsyncUrlLoaderImpl;
class AsyncUrlStreamingListener;

struct UrlLoadingEvent {
    AsyncUrlLoaderImpl* loader = nullptr;
    AsyncUrlStreamingListener* listener = nullptr;
    std::unique_ptr<ErrorInfo> error;  // failed events
    std::vector<char> data;            // data-chunk events: a copy of the chunk
};

}  // namespace kxl
