/*
 * Sends the sub-messages of a list one at a time and folds their replies into one. start() takes a
 * self reference and calls sendNext(); onReply() stores the reply and calls sendNext() again,
 * until finish() builds the answer. The pending flag guards all endings: it is cleared before the
 * handler is told, so a late sub-request event finds the list closed and returns.
 */
#include "gateway/ListRequestOperation.h"

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {

namespace {

using C = VarendaVuzadiFxConstants;

// A reply without the status field yields an empty text, which finish() compares like any other
// status.
std::string statusOf(const VodavoZeverMessage& reply) {
    RefCountedPtr<FieldValue> value = reply.header().getFieldValue(C::HEADER_FLDNAME_STATUS);
    return value ? value->toString() : std::string();
}

}  // namespace

// agent_ is a plain pointer that the ending calls go through, so the agent must outlive a pending
// list.
ListRequestOperation::ListRequestOperation(CommonGwVodavoZever* agent,
                                           const RefCountedPtr<VodavoZeverMessage>& listRequest,
                                           int timeout, AsyncReplyHandler* handler, void* user)
    : AbstractAsyncRequestOperation(listRequest, handler, user), agent_(agent), timeout_(timeout) {}

ListRequestOperation::~ListRequestOperation() = default;

void ListRequestOperation::start() {
    // Must precede sendNext(), which hands out `this` as a plain pointer and copies self_ to stay
    // alive.
    self_ = RefCountedPtr<AsyncRequestOperation>(this);
    sendNext();
}

void ListRequestOperation::sendNext() {
    const RefCountedPtr<VodavoZeverMessage> list = getRequest();
    // The replies collected so far double as the position: with 2 replies to a list of 3, index 2
    // is sent next; with 3 replies, 3 >= 3 finishes.
    const auto index = static_cast<int32_t>(replies_.size());
    if (index >= list->getSubMessageCount()) {
        finish();
        return;
    }
    RefCountedPtr<VodavoZeverMessage> sub = list->getSubMessage(index);
    // The add-in mark of the list travels with each of its requests.
    if (RefCountedPtr<FieldValue> rss = list->header().getFieldValue("rss"))
        if (sub)
            sub->header().setFieldValue("rss", rss.get());
    if (!sub) {
        // A hole in the list cannot be sent; it ends the list as an error of its own.
        ErrorInfo error = ErrorInfo::make(
            C::ComponentCode_VodavoZever, VodavoZeverConstants::ErrorDomain_VodavoZever,
            VodavoZeverConstants::ERR_InvalidMessageData,
            "list request: sub-message " + std::to_string(index) + " is missing",
            ErrorTypeHint::None);
        // Called directly, so that this ending takes the same path as a failed sub-request;
        // replies already collected are not passed on.
        onError(nullptr, error, nullptr);
        return;
    }
    // If the outcome arrives inside asyncRequest(), self_ may be cleared there; this reference
    // keeps the members usable afterwards.
    RefCountedPtr<AsyncRequestOperation> keep = self_;
    current_ = agent_->asyncRequest(sub, timeout_, this, nullptr);
    // A sub-message the agent cannot even encode is never sent and never answered: it ends the
    // list as an error.
    if (isPending() && (!current_ || (!current_->isPending() && !current_->isFired()))) {
        onError(nullptr,
                ErrorInfo::make(C::ComponentCode_VodavoZever,
                                VodavoZeverConstants::ErrorDomain_VodavoZever,
                                VodavoZeverConstants::ERR_InvalidMessageData,
                                "list request: sub-message " + std::to_string(index) + " (" +
                                    sub->header().getMessageTypeId() + ") could not be sent"),
                nullptr);
    }
}

void ListRequestOperation::finish() {
    // Clearing self_ may drop the last reference, so this one holds the object until the handler
    // call has returned.
    RefCountedPtr<AsyncRequestOperation> keep = self_;
    self_ = nullptr;
    current_ = nullptr;
    setPending(false);
    RefCountedPtr<MappedMessage> reply = MappedMessage::createListMessage(replies_.size());
    reply->header().setMessageKind(MESSAGE_REPLY);
    std::string status = C::RESPONSE_STATUS_OK;
    // The first status other than OK wins: for OK, A, B the list gets A and the error list of the
    // second reply, and B is not looked at. A null reply has no influence on the status.
    for (const auto& sub : replies_) {
        reply->addSubMessage(sub.get());
        if (status == C::RESPONSE_STATUS_OK && sub && statusOf(*sub) != C::RESPONSE_STATUS_OK) {
            status = statusOf(*sub);
            if (RefCountedPtr<FieldValue> errors = sub->header().getFieldValue("errorInfoList"))
                reply->header().setFieldValue("errorInfoList", errors.get());
        }
    }
    reply->header().setFieldValue(C::HEADER_FLDNAME_STATUS, status);
    agent_->fireReplyHandlerOnReply(this, getReplyHandler(),
                                    RefCountedPtr<VodavoZeverMessage>(reply.get()), getRequest(),
                                    getUserObject());
}

void ListRequestOperation::cancel() {
    if (isCanceled() || !isPending())
        return;
    RefCountedPtr<AsyncRequestOperation> keep = self_;
    // The state is closed before the sub-request is cancelled: should that call come back through
    // onCanceled(), it finds nothing pending and the handler is not told twice.
    setCanceled(true);
    setPending(false);
    self_ = nullptr;
    RefCountedPtr<AsyncRequestOperation> current = current_;
    current_ = nullptr;
    if (current)
        current->cancel();
    agent_->fireReplyHandlerOnCanceled(this, getReplyHandler(), getRequest(), getUserObject());
}

void ListRequestOperation::onReply(const RefCountedPtr<VodavoZeverMessage>& reply,
                                   const RefCountedPtr<VodavoZeverMessage>&, void*) {
    if (!isPending())
        return;
    // With one sub-request in flight at a time, arrival order is list order, which sendNext()
    // relies on for its index.
    replies_.push_back(reply);
    sendNext();
}

void ListRequestOperation::onTimeout(const RefCountedPtr<VodavoZeverMessage>&, void*) {
    if (!isPending())
        return;
    RefCountedPtr<AsyncRequestOperation> keep = self_;
    self_ = nullptr;
    current_ = nullptr;
    setPending(false);
    agent_->fireReplyHandlerOnTimeout(this, getReplyHandler(), getRequest(), getUserObject());
}

void ListRequestOperation::onCanceled(const RefCountedPtr<VodavoZeverMessage>&, void*) {
    // A sub-request cancelled by someone else (the agent stopping) cancels the list.
    if (isPending())
        cancel();
}

// Also reached from sendNext() for a sub-message that never went out. The handler receives the
// list request, not the sub-message that failed.
void ListRequestOperation::onError(const RefCountedPtr<VodavoZeverMessage>&, const ErrorInfo& error,
                                   void*) {
    if (!isPending())
        return;
    RefCountedPtr<AsyncRequestOperation> keep = self_;
    self_ = nullptr;
    current_ = nullptr;
    setPending(false);
    agent_->fireReplyHandlerOnError(this, getReplyHandler(), getRequest(), error, getUserObject());
}

}  // namespace kxl
