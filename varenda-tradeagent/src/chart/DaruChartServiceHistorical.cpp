// The chart-data service's historical files: requests, their registry and their callbacks.

#include <algorithm>

#include "chart/DaruChartAsyncRequestOperation.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/core/WindowTimers.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruChartService.h"

namespace kxl {

// Builds the loader and the operation, arms the time-out, registers the operation and only then
// starts the transfer. The caller gets a reference of its own beside the registry's.
RefCountedPtr<AsyncChartRequestOperation> DaruChartService::asyncRequestHistoricalData(
    ChartListener* listener, std::string requestCode, std::string periodType, std::string suffix,
    void* user) {
    KX_CHECK_UI_THREAD();
    // The loader keeps its own copy of the proxy and CA settings.
    auto* loader = new AsyncUrlLoaderImpl(&clientInfo_);
    // The service's timer below decides a time-out; the transfer's own limit only backs it up.
    loader->setBackstopTimeout(requestTimeout_);
    loader->setMaxReplySize(DaruChartAsyncRequestOperation::MAX_FILE_SIZE);
    loader->setUserData(static_cast<int32_t>(reinterpret_cast<intptr_t>(user)));
    // The name is built from the three strings, and the URL from the name, before all four are
    // moved into the operation below.
    std::string fileName =
        DaruChartMessageUtil::getHistoricalFileName(requestCode, periodType, suffix);
    const std::string url = historicalBaseUrl_ + "/" + fileName;
    RefCountedPtr<DaruChartAsyncRequestOperation> operation(new DaruChartAsyncRequestOperation(
        this, loader, listener, std::move(fileName), std::move(requestCode), std::move(periodType),
        std::move(suffix), user));
    // The timer callback gets a plain pointer: a counted one would make the operation, which holds
    // the timer, keep itself alive.
    DaruChartAsyncRequestOperation* const timed = operation.get();
    operation->startTimeout(
        platform::ScopedTimer(*timers_, [this, timed] { onHistoricalRequestTimeout(timed); }),
        std::chrono::milliseconds(static_cast<int64_t>(requestTimeout_) * 1000));
    // Registered before start, so that a request that ends at once can already be found and
    // removed by internalRemoveAsyncRequest.
    historicalRequests_.push_back(operation);
    liveOperations_.push_back(operation.get());
    operation->start(url);
    return RefCountedPtr<AsyncChartRequestOperation>(operation.get());
}

// Requests are matched by the listener's address; those of other listeners go on undisturbed.
void DaruChartService::cancelAsyncHistoricalRequestsByHandler(const ChartListener* listener) {
    KX_CHECK_UI_THREAD();
    // Callbacks of one cancel may change the registry: walk a copy that keeps each alive.
    std::vector<RefCountedPtr<DaruChartAsyncRequestOperation>> matching;
    for (const auto& operation : historicalRequests_) {
        if (operation->getChartListener() == listener) {
            matching.push_back(operation);
        }
    }
    for (const auto& operation : matching) {
        operation->cancel();
    }
}

// Gives up the registry's references without calling cancel or telling a listener. An operation
// that is referenced elsewhere lives on and stays in liveOperations_.
void DaruChartService::cancelAllHistoricalRequests() {
    KX_CHECK_UI_THREAD();
    historicalRequests_.clear();
}

// Can be called again for an operation that has already left the registry: the other steps then
// find nothing to do and the call is just logged. In that case the caller must be keeping the
// operation alive.
void DaruChartService::internalRemoveAsyncRequest(DaruChartAsyncRequestOperation* operation) {
    std::erase(liveOperations_, operation);
    operation->stopTimeout();
    const auto found = std::find_if(historicalRequests_.begin(), historicalRequests_.end(),
                                    [&](const auto& held) { return held.get() == operation; });
    if (found != historicalRequests_.end()) {
        // The reference is moved out because the registry may hold the last one; the operation
        // then lasts through the erase and the log line.
        RefCountedPtr<DaruChartAsyncRequestOperation> keep = std::move(*found);
        historicalRequests_.erase(found);
        logLine(5, "erased asyn request for %p-%p, %d requests left",
                static_cast<void*>(operation->getLoader()), static_cast<void*>(operation),
                static_cast<int>(historicalRequests_.size()));
    } else {
        logLine(5, "ignored asyn request removal for %p-%p(already removed), %d requests left",
                static_cast<void*>(operation->getLoader()), static_cast<void*>(operation),
                static_cast<int>(historicalRequests_.size()));
    }
}

void DaruChartService::onHistoricalRequestTimeout(DaruChartAsyncRequestOperation* operation) {
    // The timer lives in the operation, so one that fires has its operation alive; it fires
    // once, registered or not (cancelAllHistoricalRequests empties the registry only).
    operation->stopTimeout();
    const auto found = std::find_if(historicalRequests_.begin(), historicalRequests_.end(),
                                    [&](const auto& held) { return held.get() == operation; });
    if (found == historicalRequests_.end()) {
        return;
    }
    // Handling the time-out may take the operation out of the registry, so this reference keeps it
    // alive until the call returns.
    RefCountedPtr<DaruChartAsyncRequestOperation> keep = *found;
    keep->onRequestTimeout();
}

void DaruChartService::fireOnHistoricalDataReceived(
    ChartListener* listener, std::vector<RefCountedPtr<ChartHistoricalDataRec>>& records,
    const std::string& requestCode, const std::string& period, const std::string& suffix,
    void* user) {
    // A listener whose window has gone is skipped, and the records are then not delivered.
    if (listener != nullptr && platform::IsWindowAlive(listener->getWindowHandle())) {
        listener->onHistoricalDataReceived(this, records, requestCode, period, suffix, user);
    }
}

void DaruChartService::fireOnHistoricalDataRequestCanceled(
    DaruChartAsyncRequestOperation* operation, ChartListener* listener,
    const std::string& requestCode, const std::string& period, const std::string& suffix,
    void* user) {
    // The fired mark is shared with fireReplyHandlerOnTimeout, so once a time-out has been
    // reported, a later cancel stays silent, and the other way round. Without a listener the mark
    // is left unset.
    if (listener != nullptr && !operation->isFired()) {
        listener->onHistoricalDataRequestCanceled(this, operation, requestCode, period, suffix,
                                                  user);
        operation->setFired(true);
    }
}

void DaruChartService::fireReplyHandlerOnTimeout(DaruChartAsyncRequestOperation* operation,
                                                 ChartListener* listener, const std::string& text,
                                                 void* user) {
    // A cancelled request reports no time-out, even if its cancel callback has not been fired.
    if (listener != nullptr && !operation->isCanceled() && !operation->isFired()) {
        listener->onTimeout(text, user);
        operation->setFired(true);
    }
}

}  // namespace kxl
