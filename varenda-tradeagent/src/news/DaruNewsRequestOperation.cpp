#include "news/DaruNewsRequestOperation.h"

#include "platform/core/UiThread.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruNewsService.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {

namespace {
constexpr int kNewsErrorComponent = VarendaVuzadiFxConstants::ComponentCode_NewsService;
}  // namespace

DaruNewsRequestOperation::DaruNewsRequestOperation(DaruNewsService* service, int requestType,
                                                   const std::string& date,
                                                   const std::string& fileName, void* userObject)
    : requestType_(requestType),
      date_(date),
      fileName_(fileName),
      service_(service),
      userObject_(userObject),
      parser_(new LibXmlFastParser()) {}

DaruNewsRequestOperation::~DaruNewsRequestOperation() = default;

void DaruNewsRequestOperation::start(const std::string& url, const InetClientInfo& clientInfo,
                                     const std::string& userName, const std::string& password,
                                     int32_t timeout) {
    // The loader reads the settings on its worker thread: it gets a copy that nobody changes
    // and that lives as long as the loader.
    clientInfo_ = clientInfo;
    loader_ = new AsyncUrlLoaderImpl(&clientInfo_);
    loader_->setCredentials(userName, password);
    loader_->setTimeout(timeout);
    loaderReference_ = this;
    loader_->asyncLoad(url, this);
}

void DaruNewsRequestOperation::refuse(const ErrorInfo& error) {
    if (!pending_) {
        return;
    }
    pending_ = false;
    reportError(error);
}

void DaruNewsRequestOperation::cancel() {
    KX_CHECK_UI_THREAD();
    if (canceled_ || !pending_) {
        return;
    }
    canceled_ = true;
    pending_ = false;
    // The service may hold the last other reference to this operation.
    const RefCountedPtr<DaruNewsRequestOperation> self = this;
    if (loader_ != nullptr) {
        loader_->cancel();
    } else if (service_ != nullptr) {
        service_->removeWaitingRequest(this);  // not started yet: it never will be
    }
    if (service_ != nullptr) {
        service_->fireOnNewsRequestCanceled(userObject_, requestType_, date_, fileName_);
    }
}

void DaruNewsRequestOperation::reportError(const ErrorInfo& error) {
    if (service_ != nullptr) {
        service_->fireOnNewsError(userObject_, error, fileName_);
    }
}

void DaruNewsRequestOperation::onUrlDataReceived(AsyncUrlLoader*, const std::string&,
                                                 const char* data, std::size_t size) {
    if (canceled_ || !pending_ || parseError_) {
        return;  // after a refused chunk the rest of the body is dropped
    }
    auto error = std::make_unique<ErrorInfo>(kNewsErrorComponent);
    if (!parser_->parseChunk(data, size, error.get())) {
        // The loader also delivers the body of an HTTP error reply, which is rarely XML and may
        // pass the parser's size bound: the parse error counts only if the transfer then
        // finishes with status 200. Only the end of the transfer tells the status, so the
        // transfer runs on (its time-out bounds an endless body).
        parseError_ = std::move(error);
    }
}

void DaruNewsRequestOperation::onUrlLoadingFinished(AsyncUrlLoader*, const std::string&) {
    if (service_ != nullptr && service_->getErrorManager()) {
        service_->getErrorManager()->clearErrorOfType(ERRTYPE_NETWORK_FAILURE, kNewsErrorComponent);
    }
    if (canceled_ || !pending_) {
        return;
    }
    pending_ = false;
    if (parseError_) {
        reportError(*parseError_);
        return;
    }
    ErrorInfo error(kNewsErrorComponent);
    const RefCountedPtr<XmlDocument> document = parser_->finishParsing(&error);
    if (error.hasError()) {
        reportError(error);
        return;
    }
    if (service_ == nullptr) {
        return;
    }
    switch (requestType_) {
        case XmlNewsService::TYPE_MASTER_INDEX:
            service_->fireOnNewsMasterIndexReceived(userObject_, document);
            break;
        case XmlNewsService::TYPE_HEADER_LINE:
            service_->fireOnNewsHeaderLineReceived(userObject_, document, date_);
            break;
        case XmlNewsService::TYPE_DETAIL:
            service_->fireOnNewsDetailReceived(userObject_, document, fileName_);
            break;
        default:
            break;
    }
}

void DaruNewsRequestOperation::onUrlLoadingFailed(AsyncUrlLoader*, const std::string&,
                                                  const ErrorInfo* error) {
    if (canceled_ || !pending_) {
        return;
    }
    pending_ = false;
    ErrorInfo copy = error != nullptr ? *error : ErrorInfo();
    copy.setComponentCode(kNewsErrorComponent);
    reportError(copy);
}

void DaruNewsRequestOperation::onUrlLoadingCanceled(AsyncUrlLoader*, const std::string&) {
    pending_ = false;
}

void DaruNewsRequestOperation::onUrlLoaderDestroyed(AsyncUrlLoader*, const std::string&) {
    loader_ = nullptr;
    // Holds this object while the service drops its reference and until the end of the call.
    const RefCountedPtr<DaruNewsRequestOperation> self = std::move(loaderReference_);
    if (pending_) {
        // The result event was lost on its way to this thread: answer rather than leave the
        // caller waiting for ever.
        pending_ = false;
        reportError(ErrorInfo(kNewsErrorComponent, VodavoZeverConstants::ErrorDomain_VodavoZever,
                              VodavoZeverConstants::ERR_UnexpectedError,
                              "the news transfer ended without a result"));
    }
    if (service_ != nullptr) {
        service_->removeAsyncRequest(this);
    }
}

}  // namespace kxl
