#pragma once
// Shared pieces of the chart service tests: a recording listener and the recorded traffic of the
// scripted feed server (the Qt event loop with the message pump is kxtest::QtLoop).

#include <functional>
#include <string>
#include <vector>

#include "kxtest/QtLoop.h"
#include "kxtest/TestSupport.h"
#include "tradeagent-api/ChartService.h"
#include "tradeagent-api/ErrorInfo.h"

namespace kxtest {

// Writes every callback it receives as one line into events.
class RecordingChartListener : public kxl::ChartListener, public kxl::ChartNoticeMessageListener {
public:
    explicit RecordingChartListener(std::string name = "L") : name_(std::move(name)) {}

    void onHistoricalDataReceived(
        kxl::ChartService*, std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& records,
        const std::string& requestCode, const std::string& period, const std::string& suffix,
        void*) override;
    void onHistoricalDataRequestCanceled(kxl::ChartService*, kxl::AsyncChartRequestOperation*,
                                         const std::string& requestCode, const std::string&,
                                         const std::string&, void*) override;
    void onChartError(kxl::ChartService*, const kxl::ErrorInfo& error, void*) override;
    void onTimeout(const std::string& text, void*) override;
    void onChartServiceStarted(kxl::ChartService*,
                               const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&) override;
    void onChartServiceStopped(kxl::ChartService*, const kxl::ErrorInfo& error) override;
    void onRealDataReceived(kxl::ChartService*,
                            const kxl::RefCountedPtr<kxl::ChartRealDataRecImpl>& record) override;
    void onServerNotice(kxl::ChartService*,
                        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) override;

    bool has(const std::string& prefix) const;
    int count(const std::string& prefix) const;
    std::string dump() const;

    std::vector<std::string> events;
    std::vector<kxl::ErrorInfo> errors;    // onChartError
    std::vector<kxl::ErrorInfo> stops;     // the causes given to onChartServiceStopped
    std::vector<std::string> closePrices;  // of real data, in arrival order
    std::vector<size_t> historyCounts;     // records per onHistoricalDataReceived
    std::function<void()> onData;          // extra action in onRealDataReceived
    std::function<void()> onNotice;        // extra action in onServerNotice

private:
    std::string name_;
};

// One recorded line of the feed server: {"ev": ..., "conn": ..., "type": ..., "data": ...}; conn
// numbers the server's connections from "1".
struct FeedRecord {
    std::string ev;
    std::string type;
    std::string data;
    std::string conn;
};
std::vector<FeedRecord> ReadFeedRecords(const std::string& path);
// The messages of one type the server received.
std::vector<std::string> ReceivedOfType(const std::string& path, const std::string& type);

}  // namespace kxtest
