#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ListenerList.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// One entry of the subscription table.
struct InternalSubscriptionInfo {
    std::string messageType;
    std::string subject;
    int count = 0;
};

// Everything of a client agent that does not depend on the transport: the agent's property set,
// the listener list, the notice-handler registry, the subscription counters and the guarded
// delivery of request outcomes. The concrete agent supplies transport, start and stop, requests
// and the real-time channel (the pure virtual operations below and those of VodavoZever).
//
// Dispatch rules (UI thread only, no locking):
// - Listener events follow the rule of platform::ListenerList: in order of addition, every
//   listener registered when the event began and still registered at its turn; one removed by an
//   earlier callback of the same event is skipped, and one added during the event waits for the
//   next event.
// - Notices go to the handlers of (type, subject), then of (type, "*"), then of ("*", "*"), each
//   list read just before it is walked; a handler is called only while it is still registered.
// - Each request operation receives at most one outcome: the first of reply, time-out, error
//   and cancel; later ones are dropped. A canceled operation receives only onCanceled.
class AbstractVodavoZever : public VodavoZever {
public:
    AbstractVodavoZever();
    ~AbstractVodavoZever() override;
    AbstractVodavoZever(const AbstractVodavoZever&) = delete;
    AbstractVodavoZever& operator=(const AbstractVodavoZever&) = delete;

    // The property operations act on the agent's own property set.
    using PropertySet::getProperty;
    using PropertySet::hasProperty;
    using PropertySet::setProperty;
    void setProperty(const std::string& name, const std::string& value) override;
    std::string getProperty(const std::string& name) const override;
    bool hasProperty(const std::string& name) const override;
    void addProperties(const PropertySet& other) override;
    void mergeProperties(const PropertySet& other) override;
    void removeProperty(const std::string& name) override;
    void removeAllProperties() override;
    std::vector<std::string> getPropertyNames() const override;
    uint32_t getPropertyCount() const override;

    VodavoZeverStatusEnum getStatus() const override { return status_; }
    void initialize(const RefCountedPtr<VodavoZeverConfig>& config, ErrorInfo* error) override;
    RefCountedPtr<VodavoZeverConfig> getConfig() const override { return config_; }
    void cancelAllAsyncRequests() override;
    void cancelAsyncRequestsByHandler(const AsyncReplyHandler* handler,
                                      const std::string& messageType) override;
    void cancelAsyncRequestsByHandler(const AsyncReplyHandler* handler) override;
    void logout() override;

    void addVodavoZeverListener(VodavoZeverListener* listener) override;
    std::vector<VodavoZeverListener*> getVodavoZeverListeners() const override;
    bool hasVodavoZeverListener(const VodavoZeverListener* listener) const override;
    void removeVodavoZeverListener(const VodavoZeverListener* listener) override;
    void removeAllVodavoZeverListeners() override;

    using VodavoZever::asyncRequest;
    using VodavoZever::request;
    RefCountedPtr<VodavoZeverMessage> request(const RefCountedPtr<VodavoZeverMessage>& message,
                                              ErrorInfo* error) override;
    RefCountedPtr<AsyncRequestOperation> asyncRequest(
        const RefCountedPtr<VodavoZeverMessage>& message, AsyncReplyHandler* handler,
        void* user) override;

    void addMessageHandler(const std::string& messageType, const std::string& subject,
                           VodavoZeverNoticeMessageHandler* handler) override;
    int removeMessageHandler(const std::string& messageType, const std::string& subject,
                             const VodavoZeverNoticeMessageHandler* handler) override;
    bool hasMessageHandler(const std::string& messageType, const std::string& subject,
                           const VodavoZeverNoticeMessageHandler* handler) override;
    int removeMessageHandlers(const std::string& messageType, const std::string& subject) override;
    int removeAllMessageHandlers() override;
    std::vector<VodavoZeverNoticeMessageHandler*> getMessageHandlers(
        const std::string& messageType, const std::string& subject) const override;

    int subscribe(const std::string& messageType, const std::string& subject) override;
    int unsubscribe(const std::string& messageType, const std::string& subject) override;
    bool hasSubscription(const std::string& messageType, const std::string& subject) const override;
    // The type, "-" and the subject.
    std::string createSubjectCode(const std::string& messageType,
                                  const std::string& subject) const override;
    VodavoZeverErrorManager* getErrorManager() const override { return errorManager_.get(); }

    // Takes a reference to the new manager and releases the old one.
    void setErrorManager(VodavoZeverErrorManager* manager);
    // Default time-out of the request forms without one.
    int getTimeout() const { return timeout_; }
    // The handlers of ("*", "*"), then (type, "*"), then ("*", subject), then (type, subject),
    // each group in registration order.
    std::vector<VodavoZeverNoticeMessageHandler*> getAllPossibleMessageHandlers(
        const std::string& messageType, const std::string& subject) const;

protected:
    virtual void doLogout() = 0;
    // Called for the first subscription of a subject code.
    virtual void doSubscribe(const std::string& messageType, const std::string& subject) = 0;
    // Called when the last subscription of a subject code ends.
    virtual void doUnsubscribe(const std::string& messageType, const std::string& subject) = 0;
    virtual void doRemoveAsyncRequest(AsyncRequestOperation* operation) = 0;

    // Guarded delivery of one request outcome to `handler` (may be null). The operation is
    // marked fired before the handler runs, so an outcome raised from inside the callback (the
    // handler cancelling its own requests, say) is dropped. The operation is not touched after
    // the callback, which may release it.
    virtual void fireReplyHandlerOnReply(AsyncRequestOperation* operation,
                                         AsyncReplyHandler* handler,
                                         const RefCountedPtr<VodavoZeverMessage>& reply,
                                         const RefCountedPtr<VodavoZeverMessage>& request,
                                         void* user);
    virtual void fireReplyHandlerOnTimeout(AsyncRequestOperation* operation,
                                           AsyncReplyHandler* handler,
                                           const RefCountedPtr<VodavoZeverMessage>& request,
                                           void* user);
    // Delivered also to a canceled operation, unless an outcome was delivered already.
    virtual void fireReplyHandlerOnCanceled(AsyncRequestOperation* operation,
                                            AsyncReplyHandler* handler,
                                            const RefCountedPtr<VodavoZeverMessage>& request,
                                            void* user);
    virtual void fireReplyHandlerOnError(AsyncRequestOperation* operation,
                                         AsyncReplyHandler* handler,
                                         const RefCountedPtr<VodavoZeverMessage>& request,
                                         const ErrorInfo& error, void* user);

    virtual void fireOnLoginReply(const RefCountedPtr<VodavoZeverMessage>& reply, bool success,
                                  const std::string& text1, const std::string& text2);
    virtual void fireOnReloginRequired(const ErrorInfo& error);
    virtual void fivoDazarevCompleted(const RecordData& data);
    virtual void fireConnected();
    virtual void fireVodavoZeverError(const ErrorInfo& error);
    virtual void fireOnStopped(const ErrorInfo* error);
    virtual void fireOnRealTimeServiceStarted(bool started);
    virtual void fireOnRealTimeServiceStopped(const ErrorInfo* error);
    virtual void fireOnRealTimeEventsCurrent(bool current);

    virtual void doCancelAllAsyncRequests(ErrorInfo* error) = 0;
    virtual void doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler,
                                                const std::string& messageType) = 0;
    virtual void doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler) = 0;

    // Delivers a notice to the handlers of (type, subject), then (type, "*"), then ("*", "*").
    // Each list is read just before it is walked, and a handler is called only while it is
    // still registered under some code, so one removed by an earlier callback is skipped.
    void fireNoticeMessage(const std::string& messageType, const std::string& subject,
                           const RefCountedPtr<VodavoZeverMessage>& notice);

    void setStatus(VodavoZeverStatusEnum status) { status_ = status; }
    void setTimeout(int timeout) { timeout_ = timeout; }
    // The subscriptions with a count above 0, in subject-code order, for re-subscribing after a
    // reconnection.
    std::vector<InternalSubscriptionInfo> getActiveSubscriptions() const;

private:
    template <class Callback>
    void fireListeners(Callback&& callback);
    bool isHandlerRegistered(const VodavoZeverNoticeMessageHandler* handler) const;

    VodavoZeverStatusEnum status_ = VZ_STATUS_INITIAL;
    int timeout_ = 0;
    RefCountedPtr<VodavoZeverConfig> config_;
    RefCountedPtr<PropertySet> properties_;
    platform::ListenerList<VodavoZeverListener> listeners_;
    std::map<std::string, std::vector<VodavoZeverNoticeMessageHandler*>> messageHandlers_;
    std::map<std::string, std::unique_ptr<InternalSubscriptionInfo>> subscriptions_;
    RefCountedPtr<VodavoZeverErrorManager> errorManager_;
};

}  // namespace kxl

#pragma GCC visibility pop
