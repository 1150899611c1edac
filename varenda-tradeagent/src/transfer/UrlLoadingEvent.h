#pragma once
// The record a transfer posts to the URL-loading event window, one per event
// (WM_URL_LOADING_EVENT, wParam the event kind of UserMessageConstants).

#include <cstdint>
#include <memory>
#include <vector>

#include "tradeagent-api/ErrorInfo.h"

namespace kxl {

struct UrlLoadingEvent {
    // The serial of the loader that posted it (AsyncUrlLoaderImpl::getSerial). Serials are
    // never reused, unlike addresses: an event that outlives its loader cannot reach another.
    uint64_t serial = 0;
    std::unique_ptr<ErrorInfo> error;  // failed events
    std::vector<char> data;            // data-chunk events: a copy of the chunk
};

}  // namespace kxl
