#pragma once
// Client agents without a transport for the tests of the screen framework's bridge and of the
// business managers above it. Each records every request that reaches it, in the order it left
// the bridge's pacing, and lets the test answer the asynchronous ones; they differ in how they
// answer a blocking request and in what they do with notice handlers. Library
// kx-test-support-api; the test program brings tradeagent-api (or its objects). UI thread only.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tradeagent-api/AbstractVodavoZever.h"

namespace kxtest {

// The operation a test agent hands back: cancelling it only marks it cancelled.
class HeldOperation : public kxl::AbstractAsyncRequestOperation {
public:
    using AbstractAsyncRequestOperation::AbstractAsyncRequestOperation;
    void cancel() override { setCanceled(true); }
};

// What both agents share: started, logged in, every request recorded, cancels recorded by path.
class RecordingAgent : public kxl::AbstractVodavoZever {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
    using Clock = std::chrono::steady_clock;

    struct Sent {
        std::string path;
        Clock::time_point at;  // when it reached the agent
        MessagePtr message;
        kxl::AsyncReplyHandler* handler = nullptr;  // null for a blocking request
        void* user = nullptr;
        bool answered = false;  // set by ScriptedAgent's reply and timeout
    };
    std::vector<Sent> sent;                  // asynchronous requests, in the order they left
    std::vector<Sent> sentSync;              // blocking requests
    std::vector<std::string> canceledPaths;  // per cancel by handler: the path, or "*" for all

    void asyncStart() override {}
    void doStart(kxl::ErrorInfo*) override {}
    bool isStarted() const override { return true; }
    bool isRealServiceRunning() const override { return false; }
    void asyncLogin() override {}
    void stop() override {}
    bool send(const MessagePtr&, kxl::ErrorInfo*) override { return true; }
    void fireConfigChanged() override {}
    // Records the request and hands back a HeldOperation; nothing answers it until the test does.
    // The overload with the default time-out stays the agent's own, which calls this one.
    using kxl::AbstractVodavoZever::asyncRequest;
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(const MessagePtr& message, int,
                                                                kxl::AsyncReplyHandler* handler,
                                                                void* user) override;

    // The path of every asynchronous request.
    std::vector<std::string> sentPaths() const;

protected:
    // Records the blocking request.
    void recordSync(const MessagePtr& message);

    void doLogout() override {}
    void doSubscribe(const std::string&, const std::string&) override {}
    void doUnsubscribe(const std::string&, const std::string&) override {}
    void doRemoveAsyncRequest(kxl::AsyncRequestOperation*) override {}
    void doCancelAllAsyncRequests(kxl::ErrorInfo*) override {}
    void doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler*,
                                        const std::string& type) override {
        canceledPaths.push_back(type);
    }
    void doCancelAsyncRequestsByHandler(const kxl::AsyncReplyHandler*) override {
        canceledPaths.push_back("*");
    }
};

// The bridge's agent: a blocking request is answered at once with a message of type "reply",
// and notice handlers go to the agent's own table (hasMessageHandler sees them).
class BridgeAgent : public RecordingAgent {
public:
    using RecordingAgent::request;
    MessagePtr request(const MessagePtr& message, int, kxl::ErrorInfo*) override;
    // Answers the i-th asynchronous request with a message of type "reply".
    void reply(std::size_t i);
};

// The managers' agent: a blocking request is answered by the script (no script or a null answer:
// no reply, with a transport error), and notice handlers are only recorded, by
// "type|subject", never subscribed.
class ScriptedAgent : public RecordingAgent {
public:
    std::function<MessagePtr(const MessagePtr& request)> answer;
    std::vector<std::pair<std::string, kxl::VodavoZeverNoticeMessageHandler*>> noticeHandlers;

    using RecordingAgent::request;
    MessagePtr request(const MessagePtr& message, int, kxl::ErrorInfo* error) override;
    void addMessageHandler(const std::string& type, const std::string& subject,
                           kxl::VodavoZeverNoticeMessageHandler* handler) override;
    int removeMessageHandler(const std::string& type, const std::string& subject,
                             const kxl::VodavoZeverNoticeMessageHandler* handler) override;

    // Answers the i-th asynchronous request with the reply, or lets it time out.
    void reply(std::size_t i, const MessagePtr& reply);
    void timeout(std::size_t i);
    // "path:pageNo" of every asynchronous request, and of every blocking one.
    std::vector<std::string> pages() const;
    std::vector<std::string> syncPages() const;
};

}  // namespace kxtest
