#pragma once
// An owner for push channel tests that behaves like the gateway agent: events are copied and
// posted to a window on the UI thread, where they become notices through the channel's
// toNoticeMessage and are reported handled; on connect it subscribes its topics from the push
// channel thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kxtest/FunctionRef.h"
#include "platform/core/MessageWindow.h"
#include "push/LumawaveChannel.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "varenda-tradeagent/LumawaveChannelOwner.h"

namespace kxtest {

class LumawaveTestOwner : public kxl::LumawaveChannelOwner {
public:
    struct Notice {
        std::string type;
        std::string key;
        kxl::RefCountedPtr<kxl::MappedMessage> message;
        bool onUiThread = false;
    };

    LumawaveTestOwner();
    ~LumawaveTestOwner() override;

    void setChannel(kxl::LumawaveChannel* channel) { channel_ = channel; }
    void setTopics(std::vector<std::string> topics) { topics_ = std::move(topics); }
    // Called on the UI thread with each event's text before it becomes a notice.
    void setOnEvent(std::function<void(const std::string&)> onEvent) {
        onEvent_ = std::move(onEvent);
    }
    platform::WindowHandle window() const { return window_->handle(); }
    // Event records the window has handled (each reported to the channel as handled).
    int handledCount() const { return handled_; }

    void handleRealServiceConnected() override;
    void handleRealNotice(const char* text, std::size_t length) override;
    void handleRealServiceStopped(std::unique_ptr<kxl::ErrorInfo> error) override;
    void handleRealServiceRetryFailed(std::unique_ptr<kxl::ErrorInfo> error) override;
    void handleRealEventsCurrent(bool current) override;
    void clearRealServiceErrors() override { ++clears; }

    // Runs the UI loop for the owner's window until the condition holds (checked after every
    // message) or the time limit passes.
    bool runUntil(FunctionRef<bool()> done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

    int connectedCount() const { return connected_; }
    std::vector<Notice> notices() const;
    // Stops reported so far: the error of each (null for a normal stop).
    std::vector<std::shared_ptr<kxl::ErrorInfo>> stops() const;
    // Failed first retries reported so far, and the stops reported before each.
    struct RetryFailure {
        std::shared_ptr<kxl::ErrorInfo> error;
        std::size_t stopsBefore = 0;
    };
    std::vector<RetryFailure> retryFailures() const;
    std::vector<uint32_t> subscribeIds() const;
    // The changes of the events' currency reported so far, in order.
    std::vector<bool> currentReports() const;

    std::atomic<int> clears{0};

private:
    kxl::LumawaveChannel* channel_ = nullptr;
    std::vector<std::string> topics_;
    std::thread::id uiThread_;
    std::function<void(const std::string&)> onEvent_;
    int handled_ = 0;  // UI thread
    std::unique_ptr<platform::MessageWindow> window_;
    kxl::SimpleObjectCache cache_;
    kxl::JsonMessageParser parser_;

    mutable std::mutex lock_;
    std::atomic<int> connected_{0};
    std::vector<Notice> notices_;
    std::vector<std::shared_ptr<kxl::ErrorInfo>> stops_;
    std::vector<RetryFailure> retryFailures_;
    std::vector<bool> currentReports_;
    std::vector<uint32_t> subscribeIds_;
};

}  // namespace kxtest
