/*
 * Follows one gateway request from its first reply byte to its outcome. Data callbacks collect the
 * reply, as raw bytes for an agreement document or as decoded text behind a prefix; the finish
 * callback turns it into a reply message, and failure, cancel and time-out end it early. The
 * pending flag is the gate: whichever path clears it first reports to the handler, and later
 * callbacks return without effect. Methods that call out keep a reference to the operation, since
 * a handler may drop the last one.
 */
#include "gateway/AsyncRequestOperationImpl.h"

#include <algorithm>
#include <cstring>

#include "gateway/AgreementDocumentFile.h"
#include "platform/core/Clock.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"
#include "wire/MessageConverter.h"

namespace kxl {

namespace {

constexpr int kRequestErrorComponent = VarendaVuzadiFxConstants::ComponentCode_VodavoZever;
const char* const kAgreementDocumentType = "login/GetAgreementDocumentPdf";

// "file: line: " in front of the converter-style error texts.
std::string sourceLocation(int line) {
    return std::string("AsyncRequestOperationImpl.cpp: ") + std::to_string(line) + ": ";
}

}  // namespace

// Percent-encoding turns one byte into three, as in "%41", hence the factor; 64 leaves room for
// the prefix. A text limit of 1000 would give 3064. The cast comes first so the product is
// computed in 64 bits.
const uint64_t AsyncRequestOperationImpl::MAX_REPLY_BODY_SIZE =
    uint64_t(MessageConverter::MAX_REPLY_TEXT_SIZE) * 3 + 64;

AsyncRequestOperationImpl::AsyncRequestOperationImpl(
    CommonGwVodavoZever* agent, AsyncUrlLoader* loader,
    const RefCountedPtr<VodavoZeverMessage>& request, AsyncReplyHandler* handler, void* user)
    : AbstractAsyncRequestOperation(request, handler, user),
      agent_(agent),
      loader_(loader),
      rawBody_(request && request->header().getMessageTypeId() == kAgreementDocumentType) {
    // With no transfer there is no outcome to wait for, so cancel and timeOut do nothing on such
    // an operation.
    if (!loader)
        setPending(false);
}

AsyncRequestOperationImpl::~AsyncRequestOperationImpl() = default;

// Can be called repeatedly. The swap gives back the string's memory, which clear() would normally
// keep.
void AsyncRequestOperationImpl::releaseRequestData() {
    received_ = 0;
    std::string().swap(head_);
    body_.clear();
    text_.clear();
}

void AsyncRequestOperationImpl::cancel() {
    if (isCanceled() || !isPending())
        return;
    // The loader and the handler run foreign code that may release this operation; the reference
    // keeps it alive until the last line.
    RefCountedPtr<AsyncRequestOperation> keep(this);
    // Both flags change before the loader is canceled, so a callback made from inside that cancel
    // finds nothing pending and the handler hears of one outcome only.
    setCanceled(true);
    setPending(false);
    if (loader_)
        loader_->cancel();
    agent_->fireReplyHandlerOnCanceled(this, getReplyHandler(), getRequest(), getUserObject());
    releaseRequestData();
}

// Works like cancel but leaves the canceled flag unset, so the two endings stay distinguishable.
void AsyncRequestOperationImpl::timeOut() {
    if (isCanceled() || !isPending())
        return;
    RefCountedPtr<AsyncRequestOperation> keep(this);
    setPending(false);
    if (loader_)
        loader_->cancel();
    agent_->fireReplyHandlerOnTimeout(this, getReplyHandler(), getRequest(), getUserObject());
    releaseRequestData();
}

// No handler call is made here. With pending cleared, the data, finish and failure callbacks
// return before they would use agent_, and onUrlLoaderDestroyed checks it for null.
void AsyncRequestOperationImpl::detachAgent() {
    agent_ = nullptr;
    setPending(false);
    releaseRequestData();
    if (loader_) {
        loader_->cancel();
        loader_->detachListener();
        loader_ = nullptr;
    }
}

// The caller must have cleared the pending flag and must hold a reference, because this ends in
// the handler's error callback.
void AsyncRequestOperationImpl::failTooLarge(const std::string& facts) {
    const ErrorInfo error =
        ErrorInfo::make(kRequestErrorComponent, VodavoZeverConstants::ErrorDomain_VodavoZever,
                        VodavoZeverConstants::ERR_InvalidMessageData,
                        sourceLocation(__LINE__) + "invalid message data for " +
                            getRequest()->header().getMessageTypeId() + ": " + facts,
                        ErrorTypeHint::SystemError);
    finishWithError(error);
}

void AsyncRequestOperationImpl::onUrlDataReceived(AsyncUrlLoader*, const std::string&,
                                                  const char* data, std::size_t size) {
    // The reply time logged at the end counts from the first data callback, not from the sending
    // of the request.
    if (startTick_ == 0)
        startTick_ = platform::TickCount32();
    if (isCanceled() || !isPending() || size == 0)
        return;
    received_ += size;
    if (!storeReplyBytes(data, size)) {
        // The transfer enforces the same limit; this guards a loader started without it, and a
        // failed allocation.
        RefCountedPtr<AsyncRequestOperation> keep(this);
        setPending(false);
        if (loader_)
            loader_->cancel();
        // The text is built from received_ before the call, which resets the counter while
        // reporting the error.
        failTooLarge("reply too large: at least " + std::to_string(received_) +
                     " bytes, the limit is " + std::to_string(MAX_REPLY_BODY_SIZE) + " bytes");
    }
}

// received_ already includes this piece, so the limit covers the prefix and encoded bytes, not
// just what is stored.
bool AsyncRequestOperationImpl::storeReplyBytes(const char* data, std::size_t size) {
    if (received_ > MAX_REPLY_BODY_SIZE)
        return false;
    if (rawBody_)
        return body_.append(data, size, MAX_REPLY_BODY_SIZE);
    // The reply prefix is checked when the reply has ended; the text after it is decoded now.
    const std::string& prefix = VarendaVuzadiFxConstants::RESPONSE_PREFIX;
    // The prefix may arrive split over several pieces. With a prefix of 8 bytes, a first piece of
    // 5 goes wholly into head_; from a second piece of 10, 3 complete it and 7 go to the decoder.
    if (head_.size() < prefix.size()) {
        const std::size_t taken = std::min(size, prefix.size() - head_.size());
        head_.append(data, taken);
        data += taken;
        size -= taken;
    }
    if (size == 0 || head_ != prefix)
        return true;  // a reply without the prefix is refused as a whole at its end
    return text_.append(data, size, MAX_REPLY_BODY_SIZE);
}

void AsyncRequestOperationImpl::onUrlLoadingFinished(AsyncUrlLoader*, const std::string&) {
    if (isCanceled() || !isPending())
        return;
    RefCountedPtr<AsyncRequestOperation> keep(this);
    const uint32_t t0 = platform::TickCount32();
    if (VodavoZeverErrorManager* manager = agent_->getErrorManager())
        manager->clearErrorOfType(0, kRequestErrorComponent);
    // Cleared before anything is delivered, so a handler that calls cancel from its callback
    // changes nothing.
    setPending(false);
    // The unsigned difference stays right when the 32-bit tick counter wraps: from 0xFFFFFFF0 to
    // 0x10 gives 32 ms.
    agent_->logLine(5, "reply time=" + std::to_string(int32_t(t0 - startTick_)) + " ms\r\n");

    const RefCountedPtr<VodavoZeverMessage> request = getRequest();
    const std::string messageType = request->header().getMessageTypeId();
    if (rawBody_) {
        finishAgreementDocument(messageType, t0);
        return;
    }
    ErrorInfo error(kRequestErrorComponent);
    // This also refuses an empty reply or one that ended inside the prefix, since head_ is then
    // shorter.
    if (head_ != VarendaVuzadiFxConstants::RESPONSE_PREFIX) {
        error =
            ErrorInfo::make(kRequestErrorComponent, VodavoZeverConstants::ErrorDomain_VodavoZever,
                            VodavoZeverConstants::ERR_InvalidMessageData,
                            sourceLocation(__LINE__) + "invalid message data for " + messageType +
                                ": no response header",
                            ErrorTypeHint::SystemError);
        finishWithError(error);
        return;
    }
    if (!text_.finish(&error)) {
        finishWithError(error);
        return;
    }
    // For an empty text the converter gets a valid empty string, whatever the decoder returns for
    // no data.
    const char* const text = text_.size() != 0 ? text_.data() : "";
    RefCountedPtr<VodavoZeverMessage> reply(agent_->getMessageConverter()->parseCommonGwRawMessage(
        messageType, text, static_cast<unsigned>(text_.size()), &error));
    // A message that comes with an error is refused too. If the converter gave neither a message
    // nor an error, a code is filled in so that the handler never gets an error without one.
    if (!reply || error.hasError()) {
        if (!error.hasError())
            error.setErrorCode(VodavoZeverConstants::ERR_InvalidMessageData);
        finishWithError(error);
        return;
    }
    agent_->logLine(6, "message conversion time=" +
                           std::to_string(int32_t(platform::TickCount32() - t0)) + " ms\r\n");
    agent_->preprocessReplyMessage(reply, request);
    agent_->fireReplyHandlerOnReply(this, getReplyHandler(), reply, request, getUserObject());
    // Released after the handler returns; on the error paths finishWithError releases first.
    releaseRequestData();
}

// Runs from onUrlLoadingFinished, which holds the reference and has cleared pending. The PDF goes
// to disk, and the handler gets a reply message made without any reply text.
void AsyncRequestOperationImpl::finishAgreementDocument(const std::string& messageType,
                                                        uint32_t t0) {
    const RefCountedPtr<VodavoZeverMessage> request = getRequest();
    std::string documentId;
    if (RefCountedPtr<FieldValue> id = request->getFieldValue("agreementDocumentId"))
        documentId = id->toString();
    // The request's header carries the logged-in user, whose own folder keeps the document.
    std::string loginId;
    if (const auto login = request->header().getFieldValue("loginId"))
        loginId = login->toString();
    // The handler receives a pointer to this string's characters, so it must copy the path if it
    // needs it after the callback.
    std::string path;
    std::string why;
    if (!writeAgreementDocument(loginId, documentId, body_.size() != 0 ? body_.data() : "",
                                body_.size(), &path, &why)) {
        const ErrorInfo error =
            ErrorInfo::make(kRequestErrorComponent, VodavoZeverConstants::ErrorDomain_VodavoZever,
                            VodavoZeverConstants::ERR_InvalidMessageData,
                            sourceLocation(__LINE__) + "invalid message data for " + messageType +
                                ": PDF file" + why,
                            ErrorTypeHint::SystemError);
        finishWithError(error);
        return;
    }
    ErrorInfo error(kRequestErrorComponent);
    // Parsing an empty text asks the converter for a message of the right type. Its error is not
    // reported, because an empty MappedMessage of that type takes its place when no message comes
    // back.
    RefCountedPtr<VodavoZeverMessage> reply(
        agent_->getMessageConverter()->parseCommonGwRawMessage(messageType, "", 0, &error));
    if (!reply) {
        reply = RefCountedPtr<VodavoZeverMessage>(new MappedMessage());
        reply->header().setMessageTypeId(messageType);
    }
    // No text arrived that could carry a status, so success is entered by hand once the file is
    // written.
    reply->header().setFieldValue(VarendaVuzadiFxConstants::HEADER_FLDNAME_STATUS,
                                  VarendaVuzadiFxConstants::RESPONSE_STATUS_OK);
    agent_->logLine(6, "message conversion time=" +
                           std::to_string(int32_t(platform::TickCount32() - t0)) + " ms\r\n");
    agent_->preprocessReplyMessage(reply, request);
    // The handler learns where the document went through the user pointer of this one call.
    agent_->fireReplyHandlerOnReply(this, getReplyHandler(), reply, request, path.data());
    releaseRequestData();
}

void AsyncRequestOperationImpl::onUrlLoadingFailed(AsyncUrlLoader*, const std::string&,
                                                   const ErrorInfo* error) {
    if (isCanceled() || !isPending())
        return;
    RefCountedPtr<AsyncRequestOperation> keep(this);
    setPending(false);
    // The buffers can go early, as the error reported below does not draw on them.
    releaseRequestData();
    // The transfer's own size check ends in the same error code as the check in onUrlDataReceived,
    // so the handler sees one kind of error for both.
    if (error && AsyncUrlLoaderImpl::isReplyTooLarge(*error)) {
        failTooLarge(error->getErrorMessage());
        return;
    }
    // The loader's error is const, so a copy takes this component's code. A null error becomes a
    // plain one for the component.
    ErrorInfo copy = error ? *error : ErrorInfo(kRequestErrorComponent);
    copy.setComponentCode(kRequestErrorComponent);
    // Loading errors with codes from 300 to 399, for example 302, are marked as system errors;
    // others keep the hint they came with.
    if (copy.getDomain() == ErrorInfo::ErrorDomain_UrlLoading && copy.getErrorCode() >= 300 &&
        copy.getErrorCode() <= 399)
        copy.setTypeHint(ErrorTypeHint::SystemError);
    agent_->fireReplyHandlerOnError(this, getReplyHandler(), getRequest(), copy, getUserObject());
}

// Common end of the checks on a received reply. The buffers are freed before the handler runs, so
// the error must own its text. As in failTooLarge, pending must already be false.
void AsyncRequestOperationImpl::finishWithError(const ErrorInfo& error) {
    releaseRequestData();
    agent_->fireReplyHandlerOnError(this, getReplyHandler(), getRequest(), error, getUserObject());
}

// Tells the handler nothing: cancel and timeOut make their own call after the loader's cancel.
void AsyncRequestOperationImpl::onUrlLoadingCanceled(AsyncUrlLoader*, const std::string&) {
    setPending(false);
}

// The pointer is cleared first, so a later cancel or time-out cannot reach the destroyed loader.
// Only now is the agent asked to drop the request; after detachAgent there is none to ask.
void AsyncRequestOperationImpl::onUrlLoaderDestroyed(AsyncUrlLoader*, const std::string&) {
    loader_ = nullptr;
    if (agent_)
        agent_->doRemoveAsyncRequest(this);
}

}  // namespace kxl
