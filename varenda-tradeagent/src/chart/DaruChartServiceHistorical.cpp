// The chart-data service's historical files: requests, their registry and their callbacks.

#include <algorithm>

#include "chart/DaruChartAsyncRequestOperation.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/core/WindowTimers.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruChartService.h"

namespace kxl {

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
    std::string fileName =
        DaruChartMessageUtil::getHistoricalFileName(requestCode, periodType, suffix);
    const std::string url = historicalBaseUrl_ + "/" + fileName;
    RefCountedPtr<DaruChartAsyncRequestOperation> operation(new DaruChartAsyncRequestOperation(
        this, loader, listener, std::move(fileName), std::move(requestCode), std::move(periodType),
        std::move(suffix), user));
    const auto timerId = static_cast<uint32_t>(
        timers_->startNew(std::chrono::milliseconds(static_cast<int64_t>(requestTimeout_) * 1000)));
    operation->setTimerId(timerId);
    historicalRequests_[timerId] = operation;
    liveOperations_.push_back(operation.get());
    operation->start(url);
    return RefCountedPtr<AsyncChartRequestOperation>(operation.get());
}

void DaruChartService::cancelAsyncHistoricalRequestsByHandler(const ChartListener* listener) {
    KX_CHECK_UI_THREAD();
    // Callbacks of one cancel may change the registry: walk a copy that keeps each alive.
    std::vector<RefCountedPtr<DaruChartAsyncRequestOperation>> matching;
    for (const auto& [id, operation] : historicalRequests_) {
        if (operation->getChartListener() == listener) {
            matching.push_back(operation);
        }
    }
    for (const auto& operation : matching) {
        operation->cancel();
    }
}

void DaruChartService::cancelAllHistoricalRequests() {
    KX_CHECK_UI_THREAD();
    historicalRequests_.clear();
}

void DaruChartService::internalRemoveAsyncRequest(DaruChartAsyncRequestOperation* operation,
                                                  bool killTimer) {
    std::erase(liveOperations_, operation);
    const uint32_t id = operation->getTimerId();
    if (killTimer && id != 0) {
        killHistoricalRequestTimer(id);
    }
    const auto found = historicalRequests_.find(id);
    if (found != historicalRequests_.end() && found->second.get() == operation) {
        RefCountedPtr<DaruChartAsyncRequestOperation> keep = std::move(found->second);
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

void DaruChartService::killHistoricalRequestTimer(uint32_t timerId) {
    timers_->kill(timerId);
}

void DaruChartService::onHistoricalRequestTimeout(uint32_t timerId) {
    const auto found = historicalRequests_.find(timerId);
    if (found == historicalRequests_.end()) {
        return;
    }
    RefCountedPtr<DaruChartAsyncRequestOperation> operation = found->second;
    operation->onRequestTimeout();
}

void DaruChartService::fireOnHistoricalDataReceived(
    ChartListener* listener, std::vector<RefCountedPtr<ChartHistoricalDataRec>>& records,
    const std::string& requestCode, const std::string& period, const std::string& suffix,
    void* user) {
    if (listener != nullptr && platform::IsWindowAlive(listener->getWindowHandle())) {
        listener->onHistoricalDataReceived(this, records, requestCode, period, suffix, user);
    }
}

void DaruChartService::fireOnHistoricalDataRequestCanceled(
    DaruChartAsyncRequestOperation* operation, ChartListener* listener,
    const std::string& requestCode, const std::string& period, const std::string& suffix,
    void* user) {
    if (listener != nullptr && !operation->isFired()) {
        listener->onHistoricalDataRequestCanceled(this, operation, requestCode, period, suffix,
                                                  user);
        operation->setFired(true);
    }
}

void DaruChartService::fireReplyHandlerOnTimeout(DaruChartAsyncRequestOperation* operation,
                                                 ChartListener* listener, const std::string& text,
                                                 void* user) {
    if (listener != nullptr && !operation->isCanceled() && !operation->isFired()) {
        listener->onTimeout(text, user);
        operation->setFired(true);
    }
}

}  // namespace kxl
