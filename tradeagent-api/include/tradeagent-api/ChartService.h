#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tradeagent-api/ChartHistoricalDataRec.h"
#include "tradeagent-api/ChartRealDataRecImpl.h"
#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class AsyncChartRequestOperation;
class ChartService;
class ErrorInfo;

// Receives historical chart data and the chart service's life-cycle events, on the UI thread.
// Carries the handle of the listener's window: the service delivers historical data only while
// that window exists.
class ChartListener {
public:
    ChartListener() = default;
    ChartListener(const ChartListener&) = default;
    ChartListener& operator=(const ChartListener&) = default;
    virtual ~ChartListener() = default;

    virtual void onHistoricalDataReceived(
        ChartService* service, std::vector<RefCountedPtr<ChartHistoricalDataRec>>& records,
        const std::string& requestCode, const std::string& periodType, const std::string& suffix,
        void* user) = 0;
    virtual void onHistoricalDataRequestCanceled(ChartService* service,
                                                 AsyncChartRequestOperation* operation,
                                                 const std::string& requestCode,
                                                 const std::string& periodType,
                                                 const std::string& suffix, void* user) = 0;
    virtual void onChartError(ChartService* service, const ErrorInfo& error, void* user) = 0;
    virtual void onTimeout(const std::string& text, void* user) = 0;
    virtual void onChartServiceStarted(ChartService* service,
                                       const RefCountedPtr<VodavoZeverMessage>& message) = 0;
    virtual void onChartServiceStopped(ChartService* service, const ErrorInfo& error) = 0;
    // Whether the feed's real-time data is current: false from the moment a heartbeat the feed
    // owes is overdue or its connection is lost, true again when it speaks. Told on a change;
    // the data is current until told otherwise.
    virtual void onChartDataCurrent(ChartService* service, bool current) {
        (void)service;
        (void)current;
    }

    std::uintptr_t getWindowHandle() const { return windowHandle_; }
    void setWindowHandle(std::uintptr_t windowHandle) { windowHandle_ = windowHandle; }

private:
    std::uintptr_t windowHandle_ = 0;  // a platform window handle; 0 = none
};

// Receives real-time chart data and server notices, on the UI thread.
class ChartNoticeMessageListener {
public:
    virtual ~ChartNoticeMessageListener() = default;

    virtual void onRealDataReceived(ChartService* service,
                                    const RefCountedPtr<ChartRealDataRecImpl>& record) = 0;
    virtual void onServerNotice(ChartService* service,
                                const RefCountedPtr<VodavoZeverMessage>& message) = 0;
};

// The handle of one pending historical-data request.
class AsyncChartRequestOperation : public RefCounted {
public:
    virtual void* getUserObject() const = 0;
    // The service then calls the listener's onHistoricalDataRequestCanceled once.
    virtual void cancel() = 0;
    virtual ChartListener* getChartListener() const = 0;
};

// The chart-data service: real-time bars and historical series of the chart-data vendor.
// Listeners are not owned.
class ChartService : public RefCounted {
public:
    virtual void initialize(const RefCountedPtr<PropertySet>& properties) = 0;
    virtual void addChartListener(ChartListener* listener) = 0;
    virtual void removeChartListener(ChartListener* listener) = 0;
    virtual bool hasChartListener(ChartListener* listener) = 0;
    virtual void removeAllChartListeners() = 0;
    virtual void addChartNoticeListener(ChartNoticeMessageListener* listener,
                                        std::string messageType, std::string subject) = 0;
    virtual void removeChartNoticeListener(ChartNoticeMessageListener* listener,
                                           std::string messageType, std::string subject) = 0;
    virtual void removeAllChartNoticeListeners() = 0;
    virtual void removeAllChartNoticeListeners(ChartNoticeMessageListener* listener,
                                               std::string messageType, std::string subject) = 0;
    virtual void removeAllChartNoticeListenersForMessage(std::string messageType,
                                                         std::string subject) = 0;
    virtual bool hasChartNoticeListenerForMessage(ChartNoticeMessageListener* listener,
                                                  std::string messageType, std::string subject) = 0;
    virtual std::vector<ChartNoticeMessageListener*> getChartNoticeListenersForMessage(
        std::string messageType, std::string subject) = 0;
    virtual void start(std::string text) = 0;
    virtual void SendCLS() = 0;
    virtual void stop() = 0;
    virtual bool running() = 0;
    virtual bool connected() = 0;
    virtual RefCountedPtr<AsyncChartRequestOperation> asyncRequestHistoricalData(
        ChartListener* listener, std::string requestCode, std::string periodType,
        std::string suffix, void* user) = 0;
    virtual void cancelAllHistoricalRequests() = 0;
    virtual void cancelAsyncHistoricalRequestsByHandler(const ChartListener* listener) = 0;
    virtual bool requestRealData(std::string text1, std::string text2, std::string text3,
                                 std::string text4) = 0;
    virtual void stopRealDataFor(std::string text) = 0;
    virtual void stopRealDataFor(std::string text1, std::string text2) = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
