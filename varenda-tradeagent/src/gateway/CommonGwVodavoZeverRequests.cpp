// The gateway agent's requests: the common request head, sending, time-outs, cancels, the
// synchronous request and the session identity learnt from the login reply.

#include <algorithm>
#include <cstdio>

#include "common/FileLogger.h"
#include "gateway/AsyncRequestOperationImpl.h"
#include "gateway/ListRequestOperation.h"
#include "gateway/RequestDump.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/UiThread.h"
#include "push/LumawaveChannel.h"
#include "tradeagent-api/DateTimeUtil.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "tradeagent-api/VodavoZeverUtil.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/UserMessageConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxUtil.h"
#include "wire/MessageConverter.h"

namespace kxl {

namespace {

using C = VarendaVuzadiFxConstants;
constexpr int kAgentErrorComponent = C::ComponentCode_VodavoZever;
// The limit includes the "rss" prefix, so at most 37 characters of the generated serial survive:
// one of 38 gives 41 with the prefix and is cut back to 40.
constexpr std::size_t kAddInSerialLength = 40;
// One minute on top of the request's own time-out, so that normally the request's timer ends a
// synchronous wait and the loop's limit only backs it up.
constexpr std::chrono::milliseconds kSyncGrace{60000};

// A missing field and an empty one look the same to the caller: both give an empty string.
std::string stringField(const RecordData& record, const char* name) {
    RefCountedPtr<FieldValue> value = record.getFieldValue(name);
    return value ? value->toString() : std::string();
}

// An add-in request carries the header field "rss" as the string "1".
bool isAddInRequest(const VodavoZeverMessage& message) {
    // Both type and text must match; a numeric 1 or the text "true" leaves the request an ordinary
    // one.
    RefCountedPtr<FieldValue> rss = message.header().getFieldValue("rss");
    return rss && rss->getFieldType() == FIELD_STRING && rss->asString() == "1";
}

// Used in the log to pair a reply with its request: both lines print the address of the same
// request message.
std::string pointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// The reply handler of the synchronous request: keeps the outcome for `request`.
class ReplyHandlerForSyncRequest : public AsyncReplyHandler {
public:
    // Stays null unless onReply is called, which is how `request` comes to return null on any
    // other outcome.
    RefCountedPtr<VodavoZeverMessage> reply;
    // The wait in `request` ends once this is false, so each outcome below has to clear it.
    bool waiting = true;
    int timeout = 0;  // the request's time-out in seconds, for the error text

    void onReply(const RefCountedPtr<VodavoZeverMessage>& replyMessage,
                 const RefCountedPtr<VodavoZeverMessage>&, void*) override {
        waiting = false;
        reply = replyMessage;
    }
    // `user` is the ErrorInfo on the stack of `request`, as in the other callbacks, so none of
    // them may be reached after that call has returned. The component code is carried over while
    // the rest of the error is built anew.
    void onTimeout(const RefCountedPtr<VodavoZeverMessage>&, void* user) override {
        waiting = false;
        ErrorInfo& error = *static_cast<ErrorInfo*>(user);
        error =
            ErrorInfo::make(error.getComponentCode(), VodavoZeverConstants::ErrorDomain_VodavoZever,
                            VodavoZeverConstants::ERR_RequestTimeOut,
                            "request timed out: no reply within " + std::to_string(timeout) + " s",
                            ErrorTypeHint::NetworkFailure);
    }
    // Only domain and code are set; the component code that `request` put there stays.
    void onCanceled(const RefCountedPtr<VodavoZeverMessage>&, void* user) override {
        waiting = false;
        ErrorInfo& error = *static_cast<ErrorInfo*>(user);
        error.setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
        error.setErrorCode(VodavoZeverConstants::ERR_RequestCanceled);
    }
    void onError(const RefCountedPtr<VodavoZeverMessage>&, const ErrorInfo& cause,
                 void* user) override {
        // Here the cause replaces the whole error, component code included, so the caller sees
        // where it really came from.
        waiting = false;
        *static_cast<ErrorInfo*>(user) = cause;
    }
};

}  // namespace

// Fills in the head of the caller's own message, so it must run before the message is converted to
// post data. Two sessions are kept side by side, the ordinary one and the add-in's, each with its
// own serial number and login id; the header field "rss" decides which one a request belongs to.
void CommonGwVodavoZever::preprocessOutgoingMessage(VodavoZeverMessage& message) {
    VodavoZeverMessageHeader& header = message.header();
    header.setMessageKind(MESSAGE_REQUEST);
    const bool addIn = isAddInRequest(message);
    const std::string now = DateTimeUtil::formatDateTime(DateTimeUtil::currentTime());
    if (header.getMessageTypeId() == C::TRCODE_LOGIN) {
        // Each login gets a new serial number, which the later requests of that session repeat.
        const std::string serial =
            VarendaVuzadiFxUtil::generateSerialNo(stringField(message, "loginId"));
        if (addIn) {
            std::string rssSerial = "rss" + serial;
            if (rssSerial.size() > kAddInSerialLength)
                rssSerial.resize(kAddInSerialLength);
            header.setFieldValue("serialNo", rssSerial);
            addInSerialNo_ = rssSerial;
            // The old login id is dropped at once, so requests sent before the login reply do not
            // carry the previous identity.
            addInLoginId_.clear();
        } else {
            header.setFieldValue("serialNo", serial);
            serialNo_ = serial;
            // All ids of the previous session go together; they stay empty until
            // preprocessReplyMessage sees a successful login.
            fxAccountId_.clear();
            accountId_.clear();
            loginId_.clear();
            // The channel gets the credentials now because only the request holds the password. It
            // is started later, when the reply confirms the login.
            channel_->setAccountId(stringField(message, "loginId"));
            channel_->setPassword(stringField(message, "password"));
        }
        header.setFieldValue("requestDateTime", now);
        // A login returns here, so the login id and account fields below are not added to its
        // header.
        return;
    }
    // Login id and serial number must come from the same session. The two account fields have no
    // add-in counterpart, so those of the ordinary session are used for both kinds.
    header.setFieldValue("loginId", addIn ? addInLoginId_ : loginId_);
    header.setFieldValue("serialNo", addIn ? addInSerialNo_ : serialNo_);
    header.setFieldValue("requestDateTime", now);
    header.setFieldValue("fxAccountId", fxAccountId_);
    header.setFieldValue("accountId", accountId_);
}

// Takes the session identity from a successful login reply. Other replies, and failed logins,
// change nothing, so after a failed login the ids remain empty as preprocessOutgoingMessage left
// them.
void CommonGwVodavoZever::preprocessReplyMessage(const RefCountedPtr<VodavoZeverMessage>& reply,
                                                 const RefCountedPtr<VodavoZeverMessage>& request) {
    if (!reply || !request)
        return;
    if (reply->header().getMessageTypeId() != C::TRCODE_LOGIN)
        return;
    if (stringField(reply->header(), C::HEADER_FLDNAME_STATUS.c_str()) != C::RESPONSE_STATUS_OK)
        return;
    // The session is chosen by the request, not the reply. An add-in login stores its login id
    // only and leaves the accounts and the push channel alone.
    if (isAddInRequest(*request)) {
        addInLoginId_ = stringField(*reply, "loginId");
        return;
    }
    // Both account ids are filled from the same reply field; if it is missing, both become empty.
    accountId_ = stringField(*reply, "accountId");
    fxAccountId_ = accountId_;
    loginId_ = stringField(*reply, "loginId");
    // Comes last, so the agent's ids are in place before the channel runs. Its account id and
    // password were set when the request was prepared.
    channel_->start();
}

// The operation is returned at once and the outcome comes later through the handler. A list
// message is passed on before any head is written, as the head belongs to each sub-message.
RefCountedPtr<AsyncRequestOperation> CommonGwVodavoZever::asyncRequest(
    const RefCountedPtr<VodavoZeverMessage>& message, int timeout, AsyncReplyHandler* handler,
    void* user) {
    KX_CHECK_UI_THREAD();
    if (VodavoZeverUtil::isListMessage(*message)) {
        // Each sub-message goes as its own request, in order; the handler is answered once.
        RefCountedPtr<ListRequestOperation> list(
            new ListRequestOperation(this, message, timeout, handler, user));
        list->start();
        return RefCountedPtr<AsyncRequestOperation>(list.get());
    }
    const std::string messageType = message->header().getMessageTypeId();
    preprocessOutgoingMessage(*message);
    ErrorInfo error(kAgentErrorComponent);
    const std::string postData = converter_->messageToCommonGwRawRequestData(*message, &error);
    if (error.hasError()) {
        // A message that cannot be converted still yields an operation, but one without a loader
        // that is not put on the pending list, so no timer runs for it. The failure goes to the
        // agent's error listeners through the window.
        RefCountedPtr<AsyncRequestOperation> never(
            new AsyncRequestOperationImpl(this, nullptr, message, handler, user));
        asyncFireVodavoZeverError(error);
        return never;
    }
    return internalAsyncRequest(messageType, postData, message, timeout, handler, user);
}

// Expects post data made from an already prepared message. The operation is listed and its timer
// running before the transfer starts, so an outcome finds its entry however early it comes.
RefCountedPtr<AsyncRequestOperation> CommonGwVodavoZever::internalAsyncRequest(
    const std::string& messageType, const std::string& postData,
    const RefCountedPtr<VodavoZeverMessage>& request, int timeout, AsyncReplyHandler* handler,
    void* user) {
    auto* loader = new AsyncUrlLoaderImpl(&clientInfo_);
    loader->setMethod("POST");
    loader->setHeader("Content-Type", "application/x-www-form-urlencoded");
    loader->setHeader("Cache-Control", "no-cache");
    loader->setHeader("Connection", "Keep-Alive");
    loader->setPostData(postData.data(), postData.size());
    loader->setPostDataSecret(true);  // the common head carries serialNo
    // The agent's timer decides a time-out; the transfer's own limit only backs it up.
    loader->setBackstopTimeout(timeout);
    loader->setMaxReplySize(AsyncRequestOperationImpl::MAX_REPLY_BODY_SIZE);
    loader->setUsePooledHandle(true);
    if (verbose_ > 0)
        loader->setLogger(logger_.get(), verbose_, "http");
    // The level is tested here although logLine tests it again, to save building the dump when it
    // would not be written.
    if (verbose_ >= 3 && request)
        logLine(3, "[vodavoZever](" + pointerText(request.get()) + ")" +
                       dumpMessageForLog(*request) + "\r\n\r\n");

    RefCountedPtr<AsyncRequestOperationImpl> operation(
        new AsyncRequestOperationImpl(this, loader, request, handler, user));
    // The timer's callback holds a plain pointer, while the entry next to it holds the counted
    // reference. Erasing the entry stops the timer, so the callback does not outlive its
    // operation.
    AsyncRequestOperation* const pendingOperation = operation.get();
    PendingRequest& pending = pending_.emplace_back(PendingRequest{
        RefCountedPtr<AsyncRequestOperation>(pendingOperation),
        platform::ScopedTimer(timers_,
                              [this, pendingOperation] { onRequestTimedOut(pendingOperation); })});
    // A negative time-out counts as 0, so such a request times out as soon as its timer is
    // handled.
    pending.timeout.start(timeoutUnit_ * (timeout < 0 ? 0 : timeout));
    // The message type is appended without a separator, so the configured base URL has to end with
    // the slash it needs.
    loader->asyncLoad(serviceBaseUrl_ + messageType, operation.get());
    return RefCountedPtr<AsyncRequestOperation>(operation.get());
}

// Blocks the caller but keeps handling messages of the agent's window, so other requests may
// complete and their handlers run before this returns. The result is null on any failure, and
// `error` then tells why.
RefCountedPtr<VodavoZeverMessage> CommonGwVodavoZever::request(
    const RefCountedPtr<VodavoZeverMessage>& message, int timeout, ErrorInfo* error) {
    KX_CHECK_UI_THREAD();
    ReplyHandlerForSyncRequest handler;
    handler.timeout = timeout;
    ErrorInfo local(kAgentErrorComponent);
    RefCountedPtr<AsyncRequestOperation> operation;
    if (VodavoZeverUtil::isListMessage(*message)) {
        operation = asyncRequest(message, timeout, &handler, &local);
    } else {
        // Conversion is done here rather than through asyncRequest, because there a conversion
        // error goes to the listeners and not to the handler. This call would then wait for an
        // outcome that never comes.
        const std::string messageType = message->header().getMessageTypeId();
        preprocessOutgoingMessage(*message);
        const std::string postData = converter_->messageToCommonGwRawRequestData(*message, &local);
        if (local.hasError()) {
            if (error)
                *error = local;
            return nullptr;
        }
        operation = internalAsyncRequest(messageType, postData, message, timeout, &handler, &local);
    }

    // Loader events, request timers and posted agent events all arrive at this one window, so
    // handling its messages is enough for the request to finish.
    platform::FilteredLoop loop(platform::MessageQueue::ui(), {window_.handle()});
    // syncLimit_ replaces the calculated limit when it is set. Otherwise, with a unit of one
    // second, a time-out of 30 gives 30 + 60 = 90 seconds.
    const auto limit =
        syncLimit_ ? *syncLimit_ : timeoutUnit_ * (timeout < 0 ? 0 : timeout) + kSyncGrace;
    loop.runUntil([&handler] { return !handler.waiting; }, limit);
    if (handler.waiting) {
        // The loop ended before an outcome: the handler lives on this stack, so the operation
        // must not reach it later. Cancel it (the handler records the cancel) and mark it done.
        operation->cancel();
        operation->setFired(true);
        // If the cancel did not reach the handler, the same domain and code are recorded here, so
        // the caller does not get null without a reason.
        if (handler.waiting) {
            local.setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
            local.setErrorCode(VodavoZeverConstants::ERR_RequestCanceled);
        }
    }
    // Written on success too, so an error from an earlier call does not linger in the caller's
    // object.
    if (error)
        *error = local;
    return handler.reply;
}

void CommonGwVodavoZever::fireReplyHandlerOnReply(AsyncRequestOperation* operation,
                                                  AsyncReplyHandler* handler,
                                                  const RefCountedPtr<VodavoZeverMessage>& reply,
                                                  const RefCountedPtr<VodavoZeverMessage>& request,
                                                  void* user) {
    // Logged before the handler runs, so anything the handler logs follows the reply that caused
    // it. The request may be null here; its type is then left empty.
    if (verbose_ >= 3 && reply)
        logLine(3, "[vodavoZever]" + dumpMessageForLog(*reply) + "<response of (" +
                       pointerText(request.get()) + ")" +
                       (request ? request->header().getMessageTypeId() : std::string()) +
                       ">\r\n\r\n");
    AbstractVodavoZever::fireReplyHandlerOnReply(operation, handler, reply, request, user);
}

void CommonGwVodavoZever::OnTimer(uint32_t timerId) {
    // A true result means that the id belonged to one of the request timers and has been dealt
    // with.
    if (timers_.dispatch(timerId))
        return;
    // No part of the agent arms another timer (the push channel retries on its own): a stray
    // one stops here.
    platform::KillWindowTimer(window_.handle(), timerId);
}

// The pointer is only compared until an entry is found; a request that has already been removed is
// ignored.
void CommonGwVodavoZever::onRequestTimedOut(AsyncRequestOperation* operation) {
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingRequest& p) {
        return p.operation.get() == operation;
    });
    if (it == pending_.end())
        return;
    // Stopped first, so the timer cannot fire again while the time-out is being handled.
    it->timeout.stop();
    // timeOut may lead to the entry being removed, and with it the list's reference; this one
    // keeps the operation alive until the call returns.
    RefCountedPtr<AsyncRequestOperation> keep = it->operation;
    static_cast<AsyncRequestOperationImpl*>(keep.get())->timeOut();
}

// May be called for an operation that is no longer listed; nothing happens then apart from a log
// line at level 5.
void CommonGwVodavoZever::doRemoveAsyncRequest(AsyncRequestOperation* operation) {
    auto* impl = static_cast<AsyncRequestOperationImpl*>(operation);
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingRequest& p) {
        return p.operation.get() == operation;
    });
    if (it != pending_.end()) {
        // Erasing the entry stops its timer.
        RefCountedPtr<AsyncRequestOperation> keep = it->operation;
        // `keep` still holds the operation after this, so the log line below can ask it for its
        // loader.
        pending_.erase(it);
        if (verbose_ >= 5 && logger_)
            logger_->log("erased asyn request for %p-%p, %d requests left\r\n",
                         static_cast<void*>(impl->getLoader()), static_cast<void*>(operation),
                         static_cast<int>(pending_.size()));
    } else if (verbose_ >= 5 && logger_) {
        logger_->log(
            "ignored asyn request removal for %p-%p(already removed), %d requests left\r\n",
            static_cast<void*>(impl->getLoader()), static_cast<void*>(operation),
            static_cast<int>(pending_.size()));
    }
}

// Sub-requests of a list are entries of their own in pending_, so canceling the entries covers
// lists as well.
void CommonGwVodavoZever::doCancelAllAsyncRequests(ErrorInfo*) {
    KX_CHECK_UI_THREAD();
    // A snapshot: a handler may start or cancel requests from its onCanceled.
    std::vector<RefCountedPtr<AsyncRequestOperation>> operations;
    for (const PendingRequest& pending : pending_)
        operations.push_back(pending.operation);
    // The references in the snapshot keep each operation valid even if an earlier handler has
    // caused it to be removed.
    for (const auto& operation : operations)
        operation->cancel();
}

// Both the handler and the message type must match; the handler's other requests go on. Matches
// are collected first and canceled afterwards, since canceling can change pending_ while it is
// being walked.
void CommonGwVodavoZever::doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler,
                                                         const std::string& messageType) {
    KX_CHECK_UI_THREAD();
    std::vector<RefCountedPtr<AsyncRequestOperation>> operations;
    for (const PendingRequest& pending : pending_) {
        const RefCountedPtr<AsyncRequestOperation>& operation = pending.operation;
        // An operation with its outcome delivered stays listed until its transfer is destroyed;
        // its handler may be gone already (a synchronous request's lives on that call's stack).
        if (!operation->isPending())
            continue;
        // This finds requests sent directly for the handler. For a sub-request of a list, the
        // handler seen here is the list operation, which is why the caller's handler is looked for
        // one step further on below.
        if (operation->getReplyHandler() == handler &&
            operation->getRequest()->header().getMessageTypeId() == messageType)
            operations.push_back(operation);
        // A list request is pending through its sub-request in flight.
        if (auto* list = dynamic_cast<ListRequestOperation*>(operation->getReplyHandler()))
            if (list->getReplyHandler() == handler &&
                list->getRequest()->header().getMessageTypeId() == messageType)
                operations.push_back(RefCountedPtr<AsyncRequestOperation>(list));
    }
    for (const auto& operation : operations)
        operation->cancel();
}

// The same search without the message type, so it ends everything still pending for this handler,
// for instance before the handler is destroyed.
void CommonGwVodavoZever::doCancelAsyncRequestsByHandler(const AsyncReplyHandler* handler) {
    KX_CHECK_UI_THREAD();
    std::vector<RefCountedPtr<AsyncRequestOperation>> operations;
    for (const PendingRequest& pending : pending_) {
        const RefCountedPtr<AsyncRequestOperation>& operation = pending.operation;
        // This test must come before the handler is looked at: the dynamic_cast below reads the
        // handler object, which may no longer exist once the outcome has been delivered.
        if (!operation->isPending())
            continue;
        if (operation->getReplyHandler() == handler)
            operations.push_back(operation);
        // What is canceled is the list operation, not its sub-request. If a list of three has its
        // second message in flight, that entry's handler is the list, and the list's own handler
        // is the one compared.
        if (auto* list = dynamic_cast<ListRequestOperation*>(operation->getReplyHandler()))
            if (list->getReplyHandler() == handler)
                operations.push_back(RefCountedPtr<AsyncRequestOperation>(list));
    }
    for (const auto& operation : operations)
        operation->cancel();
}

}  // namespace kxl
