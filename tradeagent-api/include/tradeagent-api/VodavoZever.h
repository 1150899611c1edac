#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;
class VodavoZeverErrorManager;

// The state of a client agent; the concrete agent keeps it.
enum VodavoZeverStatusEnum : int32_t {
    VZ_STATUS_INITIAL = 0,
    VZ_STATUS_STARTED = 1,
};

// The client agent: sends requests and delivers their replies, keeps subscriptions to real-time
// topics, dispatches notice messages to registered handlers and reports life-cycle events to
// listeners. Its own settings are a property set. Every operation runs on the UI thread.
//
// A message's type is its request path (requests) or its topic (notices). Listeners and
// handlers are not owned: remove them before they are destroyed.
class VodavoZever : public PropertySet {
public:
    virtual VodavoZeverStatusEnum getStatus() const = 0;
    // Keeps the configuration and adds its properties to the agent's, keeping values the agent
    // already has.
    virtual void initialize(const RefCountedPtr<VodavoZeverConfig>& config, ErrorInfo* error) = 0;
    // Null before initialize.
    virtual RefCountedPtr<VodavoZeverConfig> getConfig() const = 0;
    virtual void asyncStart() = 0;
    virtual void doStart(ErrorInfo* error) = 0;
    virtual bool isStarted() const = 0;
    virtual bool isRealServiceRunning() const = 0;
    virtual void asyncLogin() = 0;
    virtual void stop() = 0;
    virtual void cancelAllAsyncRequests() = 0;
    // Cancels the pending requests of `handler` whose message type is `messageType`.
    virtual void cancelAsyncRequestsByHandler(const AsyncReplyHandler* handler,
                                              const std::string& messageType) = 0;
    // Cancels every pending request of `handler`.
    virtual void cancelAsyncRequestsByHandler(const AsyncReplyHandler* handler) = 0;
    virtual void logout() = 0;

    // Appends the listener (a listener added twice is called twice).
    virtual void addVodavoZeverListener(VodavoZeverListener* listener) = 0;
    virtual std::vector<VodavoZeverListener*> getVodavoZeverListeners() const = 0;
    virtual bool hasVodavoZeverListener(const VodavoZeverListener* listener) const = 0;
    // Removes the first occurrence; an absent listener is ignored.
    virtual void removeVodavoZeverListener(const VodavoZeverListener* listener) = 0;
    virtual void removeAllVodavoZeverListeners() = 0;

    // Sends a message that expects no reply; false with `error` filled on failure.
    virtual bool send(const RefCountedPtr<VodavoZeverMessage>& message, ErrorInfo* error) = 0;
    // Synchronous request with a time-out in seconds; null with `error` filled on failure.
    virtual RefCountedPtr<VodavoZeverMessage> request(
        const RefCountedPtr<VodavoZeverMessage>& message, int timeout, ErrorInfo* error) = 0;
    // Synchronous request with the agent's default time-out.
    virtual RefCountedPtr<VodavoZeverMessage> request(
        const RefCountedPtr<VodavoZeverMessage>& message, ErrorInfo* error) = 0;
    // Asynchronous request: `handler` (may be null) receives exactly one outcome, with `user`.
    virtual RefCountedPtr<AsyncRequestOperation> asyncRequest(
        const RefCountedPtr<VodavoZeverMessage>& message, int timeout, AsyncReplyHandler* handler,
        void* user) = 0;
    // Asynchronous request with the agent's default time-out.
    virtual RefCountedPtr<AsyncRequestOperation> asyncRequest(
        const RefCountedPtr<VodavoZeverMessage>& message, AsyncReplyHandler* handler,
        void* user) = 0;

    // Notice handlers are kept per subject code (createSubjectCode of type and subject); the
    // subject "*" registers for every subject, the type "*" for every type.
    virtual void addMessageHandler(const std::string& messageType, const std::string& subject,
                                   VodavoZeverNoticeMessageHandler* handler) = 0;
    // Removes the first registration of the handler under the code; 1 when found, else 0.
    virtual int removeMessageHandler(const std::string& messageType, const std::string& subject,
                                     const VodavoZeverNoticeMessageHandler* handler) = 0;
    virtual bool hasMessageHandler(const std::string& messageType, const std::string& subject,
                                   const VodavoZeverNoticeMessageHandler* handler) = 0;
    // Removes every handler of the code; returns how many there were.
    virtual int removeMessageHandlers(const std::string& messageType,
                                      const std::string& subject) = 0;
    // Removes every handler; returns how many there were.
    virtual int removeAllMessageHandlers() = 0;
    virtual std::vector<VodavoZeverNoticeMessageHandler*> getMessageHandlers(
        const std::string& messageType, const std::string& subject) const = 0;

    // Counted per subject code: only the first subscribe and the last unsubscribe reach the
    // transport. Both return the new count.
    virtual int subscribe(const std::string& messageType, const std::string& subject) = 0;
    virtual int unsubscribe(const std::string& messageType, const std::string& subject) = 0;
    virtual bool hasSubscription(const std::string& messageType,
                                 const std::string& subject) const = 0;
    // The key of the handler registry and of the subscription table.
    virtual std::string createSubjectCode(const std::string& messageType,
                                          const std::string& subject) const = 0;
    virtual void fireConfigChanged() = 0;
    // The agent's error manager (no reference is taken), or null.
    virtual VodavoZeverErrorManager* getErrorManager() const = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
