/*
 * Collects the reply of one gateway request as the loader delivers it and turns it into exactly
 * one outcome for the reply handler: a reply, an error, a timeout or a cancellation. Data chunks
 * gather in buffer_, and when loading finishes the text is checked for its prefix, URL-decoded,
 * parsed and passed through the agent, while an agreement document is written to a file instead.
 * The pending flag ties the paths together: each of them checks it first and clears it before
 * firing, so a late loader event finds nothing to do. The operation leaves the agent's list only
 * when the loader reports its own destruction.
 */
#include "varenda-tradeagent/AsyncRequestOperationImpl.h"

#include <cstring>

#include "AgreementDocumentFile.h"
#include "platform/core/Clock.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/MessageConverter.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {

namespace {

constexpr int kComponent = VarendaVuzadiFxConstants::ComponentCode_VodavoZever;
// The one message type whose reply body is a PDF, not prefixed, URL-encoded text.
const char* const kAgreementDocumentType = "login/GetAgreementDocumentPdf";

// "file: line: " in front of the converter-style error texts.
std::string sourceLocation(int line) {
    return std::string("AsyncRequestOperationImpl.cpp: ") + std::to_string(line) + ": ";
}

void setSystemErrorHint(ErrorInfo& error) {
    error.setUserInfo(ErrorInfo::KxKey_ErrorTypeHint,
                      new StringData(ErrorInfo::ErrorType_SystemError));
}

}  // namespace

AsyncRequestOperationImpl::AsyncRequestOperationImpl(
    CommonGwVodavoZever* agent, AsyncUrlLoader* loader,
    const RefCountedPtr<VodavoZeverMessage>& request, AsyncReplyHandler* handler, void* user)
    : AbstractAsyncRequestOperation(request, handler, user), agent_(agent), loader_(loader) {
    // Without a loader no event will ever arrive, so the operation starts as not pending and
    // cancel() and timeOut() do nothing.
    if (!loader)
        setPending(false);
}

AsyncRequestOperationImpl::~AsyncRequestOperationImpl() = default;

// Size and capacity go back to zero with the buffer, so a repeated call is harmless and a later
// append would allocate afresh.
void AsyncRequestOperationImpl::releaseRequestData() {
    buffer_.reset();
    size_ = 0;
    capacity_ = 0;
}

void AsyncRequestOperationImpl::cancel() {
    if (isCanceled() || !isPending())
        return;
    // Canceling the loader may lead to onUrlLoaderDestroyed, where the agent drops the operation;
    // this reference keeps the object alive until the method ends.
    RefCountedPtr<AsyncRequestOperation> keep(this);
    // Both flags change before the loader is canceled, so loader callbacks that arrive during that
    // call return early and cannot fire the handler a second time.
    setCanceled(true);
    setPending(false);
    if (loader_)
        loader_->cancel();
    agent_->fireReplyHandlerOnCanceled(this, getReplyHandler(), getRequest(), getUserObject());
    releaseRequestData();
}

// Works like cancel() but leaves the canceled flag unset, so the handler hears of a timeout and
// not of a cancellation.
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

void AsyncRequestOperationImpl::onUrlDataReceived(AsyncUrlLoader*, const std::string&,
                                                  const char* data, std::size_t size) {
    // The clock starts at the first chunk, so the reply time logged at the end covers receiving
    // the body, not the wait before it.
    if (startTick_ == 0)
        startTick_ = platform::TickCount32();
    if (isCanceled() || !isPending() || size == 0)
        return;
    // Counts the bytes held, the new ones and one for the terminator, in 64 bits so that the sum
    // does not wrap at 32 bits before the limit is checked.
    const uint64_t needed = uint64_t(size_) + size + 1;
    if (needed > MessageConverter::MAX_REPLY_TEXT_SIZE * 3 + 64) {
        // Far beyond any gateway reply, even fully percent-encoded: refuse it.
        ErrorInfo error(kComponent, VodavoZeverConstants::ErrorDomain_VodavoZever,
                        VodavoZeverConstants::ERR_InvalidMessageData,
                        sourceLocation(__LINE__) + "invalid message data for " +
                            getRequest()->header().getMessageTypeId() + ": reply too large");
        setSystemErrorHint(error);
        setPending(false);
        if (loader_)
            loader_->cancel();
        finishWithError(error);
        return;
    }
    // Capacity is rounded up to a multiple of 4 with a floor of 4096. A first chunk of 100 bytes
    // needs 101, rounds to 104 and gets 4096; one of 4500 needs 4501 and gets 4504.
    if (needed > capacity_) {
        uint32_t capacity = static_cast<uint32_t>((needed + 3) & ~uint64_t(3));
        if (capacity < 4096)
            capacity = 4096;
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (size_)
            std::memcpy(grown.get(), buffer_.get(), size_);
        buffer_ = std::move(grown);
        capacity_ = capacity;
    }
    std::memcpy(buffer_.get() + size_, data, size);
    size_ += static_cast<uint32_t>(size);
    // The terminator is not counted in size_, so the next chunk overwrites it.
    buffer_[size_] = '\0';
}

void AsyncRequestOperationImpl::onUrlLoadingFinished(AsyncUrlLoader*, const std::string&) {
    if (isCanceled() || !isPending())
        return;
    RefCountedPtr<AsyncRequestOperation> keep(this);
    const uint32_t t0 = platform::TickCount32();
    if (VodavoZeverErrorManager* manager = agent_->getErrorManager())
        manager->clearErrorOfType(0, kComponent);
    setPending(false);
    // Subtracting the ticks modulo 2^32 survives a counter wrap: a start of 0xFFFFFFF0 and an end
    // of 0x10 give 32 ms.
    agent_->logLine(5, "reply time=" + std::to_string(int32_t(t0 - startTick_)) + " ms\r\n");

    const RefCountedPtr<VodavoZeverMessage> request = getRequest();
    const std::string messageType = request->header().getMessageTypeId();
    // The document's bytes are raw, so this branch must come before the prefix check and the URL
    // decoding, which would reject or alter them.
    if (messageType == kAgreementDocumentType) {
        finishAgreementDocument(messageType, t0);
        return;
    }
    ErrorInfo error(kComponent);
    const std::string& prefix = VarendaVuzadiFxConstants::RESPONSE_PREFIX;
    // The length is compared first, so memcmp never reads past the received bytes when the reply
    // is shorter than the prefix.
    if (size_ < prefix.size() || std::memcmp(buffer_.get(), prefix.data(), prefix.size()) != 0) {
        error = ErrorInfo(kComponent, VodavoZeverConstants::ErrorDomain_VodavoZever,
                          VodavoZeverConstants::ERR_InvalidMessageData,
                          sourceLocation(__LINE__) + "invalid message data for " + messageType +
                              ": no response header");
        setSystemErrorHint(error);
        finishWithError(error);
        return;
    }
    const std::string text =
        StringUtil::urlDecode(buffer_.get() + prefix.size(), size_ - prefix.size(), &error);
    if (error.hasError()) {
        finishWithError(error);
        return;
    }
    RefCountedPtr<VodavoZeverMessage> reply(agent_->getMessageConverter()->parseCommonGwRawMessage(
        messageType, text.data(), static_cast<unsigned>(text.size()), &error));
    // The parser can return no message without recording an error; a code is then set here so that
    // the handler does not receive an empty error.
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
    releaseRequestData();
}

// Finishes a PDF reply: writes the body to a file, then builds a substitute reply message, since
// the body itself has no fields to parse. The caller has already cleared the pending flag and
// holds a reference to the operation.
void AsyncRequestOperationImpl::finishAgreementDocument(const std::string& messageType,
                                                        uint32_t t0) {
    const RefCountedPtr<VodavoZeverMessage> request = getRequest();
    std::string documentId;
    if (RefCountedPtr<FieldValue> id = request->getFieldValue("agreementDocumentId"))
        documentId = id->toString();
    // Handed to the handler as a raw pointer in place of the request's own user object. It points
    // into this local string, so a handler that needs the path after the call must copy it.
    std::string path;
    std::string why;
    if (!writeAgreementDocument(documentId, buffer_.get(), size_, &path, &why)) {
        ErrorInfo error(kComponent, VodavoZeverConstants::ErrorDomain_VodavoZever,
                        VodavoZeverConstants::ERR_InvalidMessageData,
                        sourceLocation(__LINE__) + "invalid message data for " + messageType +
                            ": PDF file" + why);
        setSystemErrorHint(error);
        finishWithError(error);
        return;
    }
    ErrorInfo error(kComponent);
    RefCountedPtr<VodavoZeverMessage> reply(
        agent_->getMessageConverter()->parseCommonGwRawMessage(messageType, "", 0, &error));
    // Parsing empty text serves only to get a message of the right type. If that yields none, a
    // plain mapped message takes its place, and any parse error is ignored because the file is
    // already written.
    if (!reply) {
        reply = RefCountedPtr<VodavoZeverMessage>(new MappedMessage());
        reply->header().setMessageTypeId(messageType);
    }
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
    releaseRequestData();
    // Works on a copy because the loader's error is const, and a null error becomes a blank one.
    // The component code is overwritten, so the error counts as this component's and not the
    // loader's.
    ErrorInfo copy = error ? *error : ErrorInfo(kComponent);
    copy.setComponentCode(kComponent);
    // Loading codes 300 to 399 are marked as system errors: 302 gets the hint, 404 does not.
    if (copy.getDomain() == ErrorInfo::ErrorDomain_UrlLoading && copy.getErrorCode() >= 300 &&
        copy.getErrorCode() <= 399)
        setSystemErrorHint(copy);
    agent_->fireReplyHandlerOnError(this, getReplyHandler(), getRequest(), copy, getUserObject());
}

// Expects the pending flag to be cleared already, as its callers do. The buffer is freed before
// the handler runs, so the error must not refer to it.
void AsyncRequestOperationImpl::finishWithError(const ErrorInfo& error) {
    releaseRequestData();
    agent_->fireReplyHandlerOnError(this, getReplyHandler(), getRequest(), error, getUserObject());
}

// Fires no handler, because cancel() and timeOut() report their outcome themselves.
void AsyncRequestOperationImpl::onUrlLoadingCanceled(AsyncUrlLoader*, const std::string&) {
    setPending(false);
}

void AsyncRequestOperationImpl::onUrlLoaderDestroyed(AsyncUrlLoader*, const std::string&) {
    // The pointer is cleared first, because the removal may release the last reference; nothing
    // may touch the object after that call.
    loader_ = nullptr;
    agent_->doRemoveAsyncRequest(this);
}

}  // namespace kxl
