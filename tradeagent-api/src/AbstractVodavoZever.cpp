/*
 * Shared base of a messaging client: it keeps the properties, listeners, notice handlers and
 * subscription counts, and leaves sending, cancelling, logout and subscribing to the do... methods
 * and the overloads that take a timeout. Events go out by three paths: the listener methods tell
 * the listeners, the fireReplyHandler methods settle one pending request, and fireNoticeMessage
 * calls the handlers registered for a type and subject. Handlers and subscriptions use the same
 * key format but stay independent: adding a handler subscribes to nothing, and unsubscribing
 * removes no handler.
 */
#include "tradeagent-api/AbstractVodavoZever.h"

#include <algorithm>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

// The property set exists from construction on, so the forwarding methods below use it without a
// null check.
AbstractVodavoZever::AbstractVodavoZever() : properties_(new SimplePropertySet()) {}

// Listeners and handlers are not owned and are not told.
AbstractVodavoZever::~AbstractVodavoZever() = default;

// --- property set -------------------------------------------------------------------------

void AbstractVodavoZever::setProperty(const std::string& name, const std::string& value) {
    properties_->setProperty(name, value);
}

std::string AbstractVodavoZever::getProperty(const std::string& name) const {
    return properties_->getProperty(name);
}

bool AbstractVodavoZever::hasProperty(const std::string& name) const {
    return properties_->hasProperty(name);
}

void AbstractVodavoZever::addProperties(const PropertySet& other) {
    properties_->addProperties(other);
}

void AbstractVodavoZever::mergeProperties(const PropertySet& other) {
    properties_->mergeProperties(other);
}

void AbstractVodavoZever::removeProperty(const std::string& name) {
    properties_->removeProperty(name);
}

void AbstractVodavoZever::removeAllProperties() {
    properties_->removeAllProperties();
}

std::vector<std::string> AbstractVodavoZever::getPropertyNames() const {
    return properties_->getPropertyNames();
}

uint32_t AbstractVodavoZever::getPropertyCount() const {
    return properties_->getPropertyCount();
}

// --- forwarding ---------------------------------------------------------------------------

void AbstractVodavoZever::initialize(const RefCountedPtr<VodavoZeverConfig>& config,
                                     ErrorInfo* /*error*/) {
    // A null argument replaces the earlier configuration too, but properties already merged from
    // that one stay in the set.
    config_ = config;
    if (config) {
        mergeProperties(*config);
    }
}

void AbstractVodavoZever::cancelAllAsyncRequests() {
    doCancelAllAsyncRequests(nullptr);
}

void AbstractVodavoZever::cancelAsyncRequestsByHandler(const AsyncReplyHandler* handler,
                                                       const std::string& messageType) {
    doCancelAsyncRequestsByHandler(handler, messageType);
}

void AbstractVodavoZever::cancelAsyncRequestsByHandler(const AsyncReplyHandler* handler) {
    doCancelAsyncRequestsByHandler(handler);
}

void AbstractVodavoZever::logout() {
    doLogout();
}

// Reads timeout_ at the moment of the call; the overload with a timeout argument does the work.
RefCountedPtr<VodavoZeverMessage> AbstractVodavoZever::request(
    const RefCountedPtr<VodavoZeverMessage>& message, ErrorInfo* error) {
    return request(message, timeout_, error);
}

RefCountedPtr<AsyncRequestOperation> AbstractVodavoZever::asyncRequest(
    const RefCountedPtr<VodavoZeverMessage>& message, AsyncReplyHandler* handler, void* user) {
    return asyncRequest(message, timeout_, handler, user);
}

void AbstractVodavoZever::setErrorManager(VodavoZeverErrorManager* manager) {
    errorManager_ = manager;
}

// --- listeners ----------------------------------------------------------------------------

void AbstractVodavoZever::addVodavoZeverListener(VodavoZeverListener* listener) {
    listeners_.add(listener);
}

std::vector<VodavoZeverListener*> AbstractVodavoZever::getVodavoZeverListeners() const {
    return listeners_.listeners();
}

bool AbstractVodavoZever::hasVodavoZeverListener(const VodavoZeverListener* listener) const {
    return listeners_.contains(listener);
}

void AbstractVodavoZever::removeVodavoZeverListener(const VodavoZeverListener* listener) {
    listeners_.remove(listener);
}

void AbstractVodavoZever::removeAllVodavoZeverListeners() {
    listeners_.clear();
}

// The template body is in this source file, so only code here can instantiate it; a new listener
// event needs its own fire method below.
template <class Callback>
void AbstractVodavoZever::fireListeners(Callback&& callback) {
    listeners_.forEach(callback);
}

void AbstractVodavoZever::fireOnLoginReply(const RefCountedPtr<VodavoZeverMessage>& reply,
                                           bool success, const std::string& text1,
                                           const std::string& text2) {
    fireListeners([&](VodavoZeverListener* listener) {
        listener->onLoginReplyMessage(this, reply, success, text1, text2);
    });
}

void AbstractVodavoZever::fireOnReloginRequired(const ErrorInfo& error) {
    fireListeners([&](VodavoZeverListener* listener) { listener->onReloginRequired(this, error); });
}

void AbstractVodavoZever::fivoDazarevCompleted(const RecordData& data) {
    fireListeners(
        [&](VodavoZeverListener* listener) { listener->onAllDodividProcessCompleted(this, data); });
}

void AbstractVodavoZever::fireConnected() {
    fireListeners([&](VodavoZeverListener* listener) { listener->onConnected(this); });
}

void AbstractVodavoZever::fireVodavoZeverError(const ErrorInfo& error) {
    fireListeners([&](VodavoZeverListener* listener) { listener->onError(this, error); });
}

// A null error is passed on as null, so listeners must test the pointer before reading it.
void AbstractVodavoZever::fireOnStopped(const ErrorInfo* error) {
    fireListeners([&](VodavoZeverListener* listener) { listener->onStopped(this, error); });
}

void AbstractVodavoZever::fireOnRealTimeServiceStarted(bool started) {
    fireListeners(
        [&](VodavoZeverListener* listener) { listener->onRealTimeServiceStarted(this, started); });
}

void AbstractVodavoZever::fireOnRealTimeServiceStopped(const ErrorInfo* error) {
    fireListeners(
        [&](VodavoZeverListener* listener) { listener->onRealTimeServiceStopped(this, error); });
}

void AbstractVodavoZever::fireOnRealTimeEventsCurrent(bool current) {
    fireListeners(
        [&](VodavoZeverListener* listener) { listener->onRealTimeEventsCurrent(this, current); });
}

// --- reply delivery -----------------------------------------------------------------------
//
// Each outcome marks the operation fired before the handler runs: a handler may cancel its own
// requests, send new ones or release the operation from inside the callback, and none of that
// may lead to a second outcome for the same operation. The messages are held by local references
// for the call, since the operation that holds them may go away during it.

void AbstractVodavoZever::fireReplyHandlerOnReply(AsyncRequestOperation* operation,
                                                  AsyncReplyHandler* handler,
                                                  const RefCountedPtr<VodavoZeverMessage>& reply,
                                                  const RefCountedPtr<VodavoZeverMessage>& request,
                                                  void* user) {
    // A canceled operation gets no late reply, and one that already had an outcome gets no second.
    // With a null handler the operation stays unfired.
    if (handler == nullptr || operation->isCanceled() || operation->isFired()) {
        return;
    }
    operation->setFired(true);
    const RefCountedPtr<VodavoZeverMessage> heldReply = reply;
    const RefCountedPtr<VodavoZeverMessage> heldRequest = request;
    // The operation is not touched after the callback, because the handler may have released it;
    // the other three outcomes keep the same rule.
    handler->onReply(heldReply, heldRequest, user);
}

void AbstractVodavoZever::fireReplyHandlerOnTimeout(
    AsyncRequestOperation* operation, AsyncReplyHandler* handler,
    const RefCountedPtr<VodavoZeverMessage>& request, void* user) {
    if (handler == nullptr || operation->isCanceled() || operation->isFired()) {
        return;
    }
    // A timeout and a late reply exclude each other: whichever comes first sets the flag, and the
    // other returns at its check.
    operation->setFired(true);
    const RefCountedPtr<VodavoZeverMessage> heldRequest = request;
    handler->onTimeout(heldRequest, user);
}

void AbstractVodavoZever::fireReplyHandlerOnCanceled(
    AsyncRequestOperation* operation, AsyncReplyHandler* handler,
    const RefCountedPtr<VodavoZeverMessage>& request, void* user) {
    // This outcome leaves out the isCanceled test: an operation already marked canceled must still
    // get its onCanceled call. The fired flag alone limits it to one.
    if (handler == nullptr || operation->isFired()) {
        return;
    }
    operation->setFired(true);
    const RefCountedPtr<VodavoZeverMessage> heldRequest = request;
    handler->onCanceled(heldRequest, user);
}

void AbstractVodavoZever::fireReplyHandlerOnError(AsyncRequestOperation* operation,
                                                  AsyncReplyHandler* handler,
                                                  const RefCountedPtr<VodavoZeverMessage>& request,
                                                  const ErrorInfo& error, void* user) {
    if (handler == nullptr || operation->isCanceled() || operation->isFired()) {
        return;
    }
    operation->setFired(true);
    const RefCountedPtr<VodavoZeverMessage> heldRequest = request;
    // Copied because the reference may point into an object that goes away while the handler runs.
    const ErrorInfo heldError = error;
    handler->onError(heldRequest, heldError, user);
}

// --- notice handlers ----------------------------------------------------------------------

void AbstractVodavoZever::addMessageHandler(const std::string& messageType,
                                            const std::string& subject,
                                            VodavoZeverNoticeMessageHandler* handler) {
    // Duplicates are not filtered: a handler added twice under one key is called twice per notice
    // and needs two removals.
    messageHandlers_[createSubjectCode(messageType, subject)].push_back(handler);
}

// Removes the oldest registration of this handler under exactly this key and returns 1, or 0 when
// there is none. Wildcards are not expanded: a handler added with the wildcard subject is found
// only by passing the wildcard again.
int AbstractVodavoZever::removeMessageHandler(const std::string& messageType,
                                              const std::string& subject,
                                              const VodavoZeverNoticeMessageHandler* handler) {
    auto entry = messageHandlers_.find(createSubjectCode(messageType, subject));
    if (entry == messageHandlers_.end()) {
        return 0;
    }
    auto& handlers = entry->second;
    auto it = std::find(handlers.begin(), handlers.end(), handler);
    if (it == handlers.end()) {
        return 0;
    }
    // The entry stays in the map even when its list becomes empty; the lookups then answer as they
    // do for an absent key.
    handlers.erase(it);
    return 1;
}

bool AbstractVodavoZever::hasMessageHandler(const std::string& messageType,
                                            const std::string& subject,
                                            const VodavoZeverNoticeMessageHandler* handler) {
    auto entry = messageHandlers_.find(createSubjectCode(messageType, subject));
    if (entry == messageHandlers_.end()) {
        return false;
    }
    const auto& handlers = entry->second;
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}

int AbstractVodavoZever::removeMessageHandlers(const std::string& messageType,
                                               const std::string& subject) {
    auto entry = messageHandlers_.find(createSubjectCode(messageType, subject));
    if (entry == messageHandlers_.end()) {
        return 0;
    }
    const int count = static_cast<int>(entry->second.size());
    messageHandlers_.erase(entry);
    return count;
}

// Counts registrations, not distinct handlers: one handler held under three keys adds 3.
int AbstractVodavoZever::removeAllMessageHandlers() {
    int count = 0;
    for (const auto& entry : messageHandlers_) {
        count += static_cast<int>(entry.second.size());
    }
    messageHandlers_.clear();
    return count;
}

// Returns a copy of the list for exactly this key, in order of registration. fireNoticeMessage
// relies on the copy: a callback may add or remove handlers without disturbing the loop over it.
std::vector<VodavoZeverNoticeMessageHandler*> AbstractVodavoZever::getMessageHandlers(
    const std::string& messageType, const std::string& subject) const {
    auto entry = messageHandlers_.find(createSubjectCode(messageType, subject));
    if (entry == messageHandlers_.end()) {
        return {};
    }
    return entry->second;
}

// With one handler on each key for type T and subject S, the result is: both wildcards, T with the
// wildcard, the wildcard with S, then T with S. Within each list the order of registration is
// kept.
std::vector<VodavoZeverNoticeMessageHandler*> AbstractVodavoZever::getAllPossibleMessageHandlers(
    const std::string& messageType, const std::string& subject) const {
    const std::string& wildcard = VodavoZeverConstants::WILDCARD;
    const std::string codes[] = {
        createSubjectCode(messageType, subject),
        createSubjectCode(wildcard, subject),
        createSubjectCode(messageType, wildcard),
        createSubjectCode(wildcard, wildcard),
    };
    // Each list found goes to the front, so the last lookup ends up first.
    std::vector<VodavoZeverNoticeMessageHandler*> result;
    for (const std::string& code : codes) {
        auto entry = messageHandlers_.find(code);
        if (entry != messageHandlers_.end()) {
            result.insert(result.begin(), entry->second.begin(), entry->second.end());
        }
    }
    return result;
}

// Searches every key and only compares pointers, never calling through them, so it can answer for
// a handler that was removed earlier.
bool AbstractVodavoZever::isHandlerRegistered(
    const VodavoZeverNoticeMessageHandler* handler) const {
    for (const auto& entry : messageHandlers_) {
        if (std::find(entry.second.begin(), entry.second.end(), handler) != entry.second.end()) {
            return true;
        }
    }
    return false;
}

// Goes from the most specific key to the least. With A on type T and subject S, B on T and the
// wildcard, and C on both wildcards, a notice for T and S reaches A, B and C in that order. A
// handler held under two of these keys is called once for each.
void AbstractVodavoZever::fireNoticeMessage(const std::string& messageType,
                                            const std::string& subject,
                                            const RefCountedPtr<VodavoZeverMessage>& notice) {
    const std::string& wildcard = VodavoZeverConstants::WILDCARD;
    const std::pair<const std::string*, const std::string*> keys[] = {
        {&messageType, &subject},
        {&messageType, &wildcard},
        {&wildcard, &wildcard},
    };
    // Keeps the notice alive until the last handler returns, even if a callback makes the caller's
    // reference go away.
    const RefCountedPtr<VodavoZeverMessage> heldNotice = notice;
    for (const auto& [type, subjectOfList] : keys) {
        // Each key is looked up only when its turn comes, so a handler added during a callback is
        // still reached under a later key, but not in the list already being walked.
        const auto handlers = getMessageHandlers(*type, *subjectOfList);
        for (VodavoZeverNoticeMessageHandler* handler : handlers) {
            // An earlier callback may have removed this handler, and its object may be gone, so
            // the copied list is checked against the current registrations before each call. A
            // handler taken off this key but still held under another is still called.
            if (isHandlerRegistered(handler)) {
                handler->onNoticeMessage(heldNotice);
            }
        }
    }
}

// --- subscriptions ------------------------------------------------------------------------

int AbstractVodavoZever::subscribe(const std::string& messageType, const std::string& subject) {
    // Only a step from 0 to 1 calls doSubscribe, and only a step from 1 to 0 calls doUnsubscribe.
    // Two subscribes and then two unsubscribes for one key return 1, 2, 1, 0 and lead to one call
    // of each.
    const std::string code = createSubjectCode(messageType, subject);
    auto entry = subscriptions_.find(code);
    if (entry == subscriptions_.end()) {
        auto info = std::make_unique<InternalSubscriptionInfo>();
        info->messageType = messageType;
        info->subject = subject;
        info->count = 1;
        // Recorded before doSubscribe runs, so hasSubscription is already true inside that call.
        subscriptions_.emplace(code, std::move(info));
        doSubscribe(messageType, subject);
        return 1;
    }
    InternalSubscriptionInfo& info = *entry->second;
    // An entry outlives its last unsubscribe with a count of 0, so a later subscribe arrives here,
    // counts from 0 to 1 and must call doSubscribe again.
    const int count = ++info.count;
    if (count == 1) {
        doSubscribe(messageType, subject);
    }
    return count;
}

int AbstractVodavoZever::unsubscribe(const std::string& messageType, const std::string& subject) {
    auto entry = subscriptions_.find(createSubjectCode(messageType, subject));
    // An unsubscribe without a matching subscribe stops here, which keeps the count from going
    // below zero.
    if (entry == subscriptions_.end() || entry->second->count == 0) {
        return 0;
    }
    const int count = --entry->second->count;
    if (count == 0) {
        doUnsubscribe(messageType, subject);
    }
    return count;
}

// Finding an entry is not enough, since used-up ones stay in the map with a count of 0; the count
// decides.
bool AbstractVodavoZever::hasSubscription(const std::string& messageType,
                                          const std::string& subject) const {
    auto entry = subscriptions_.find(createSubjectCode(messageType, subject));
    return entry != subscriptions_.end() && entry->second->count != 0;
}

// Type "quote" and subject "ABC" give "quote-ABC". Adding, finding and removing must all build the
// key here, or they would miss each other's entries.
std::string AbstractVodavoZever::createSubjectCode(const std::string& messageType,
                                                   const std::string& subject) const {
    return messageType + "-" + subject;
}

// Returns copies, so the caller can subscribe or unsubscribe while walking the result; entries
// whose count is back at 0 are left out.
std::vector<InternalSubscriptionInfo> AbstractVodavoZever::getActiveSubscriptions() const {
    std::vector<InternalSubscriptionInfo> active;
    for (const auto& entry : subscriptions_) {
        if (entry.second->count > 0) {
            active.push_back(*entry.second);
        }
    }
    return active;
}

}  // namespace kxl
