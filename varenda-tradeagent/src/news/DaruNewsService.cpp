/*
 * Fetches news XML files for a trading client. A file name becomes a percent-encoded URL below the
 * configured base address, and an operation object is queued for it and started once one of the
 * MAX_TRANSFERS_IN_FLIGHT slots is free. Each accepted operation sits in pendingRequests_ until it
 * is removed, and in waitingRequests_ only until it starts. Removing a started operation frees its
 * slot and starts the next in line. Results, errors and cancellations go to a single listener
 * through the fireOn methods. initialize() has to run before the first request, because the base
 * address, credentials and timeout come from members it fills.
 */
#include "varenda-tradeagent/DaruNewsService.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gateway/TransferWiring.h"
#include "news/DaruNewsRequestOperation.h"
#include "platform/core/AppPath.h"
#include "platform/core/Result.h"
#include "platform/core/UiThread.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxUtil.h"

namespace kxl {

namespace {

using Constants = VarendaVuzadiFxConstants;

// The fallback applies only when the property is absent; one that is present but empty is returned
// as empty.
std::string PropertyOr(const PropertySet& properties, const std::string& name,
                       const std::string& fallback) {
    return properties.hasProperty(name) ? properties.getProperty(name) : fallback;
}

// The text with its control characters written as \xNN, for an error message.
std::string Printable(const std::string& text) {
    std::string out;
    // Unsigned matters: as a signed char, a UTF-8 byte such as 0xE3 would be negative, pass the
    // test below 0x20 and be escaped as a control character.
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The ranges are spelled out so that the answer does not depend on the locale, as isalnum's would.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The path of a news file below the service's folder, as it goes into the URL: the file name's
// '/'-separated parts, each percent-encoded, so that a "%2e%2e" or a "?" in a name stays part
// of that name. An error naming the part when a part is not a plain name (empty, "." or "..",
// with a backslash or a control character): such a name would leave the news folder.
platform::Result<std::string> NewsFileUrlPath(const std::string& fileName) {
    std::string path;
    size_t start = 0;
    for (int part = 1;; ++part) {
        const size_t slash = fileName.find('/', start);
        // Without a further slash the count is npos minus start, which substr cuts to the rest of
        // the name. A trailing slash leaves start equal to the length, which substr accepts,
        // giving an empty last part.
        const std::string component = fileName.substr(start, slash - start);
        if (!platform::IsSafePathComponent(component)) {
            return platform::Error{"news file name \"" + Printable(fileName) +
                                   "\" is not a path of plain names: part " + std::to_string(part) +
                                   " is \"" + Printable(component) + "\""};
        }
        // "news/a b.xml" becomes "news/a%20b.xml", and the "%" of "%2e" becomes "%25", giving
        // "%252e".
        for (const unsigned char c : component) {
            if (IsUnreserved(c)) {
                path += static_cast<char>(c);
            } else {
                // Exactly enough for "%", two hex digits and the terminating null; the unsigned
                // byte keeps %02X to two digits.
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                path += escaped;
            }
        }
        if (slash == std::string::npos) {
            return path;
        }
        path += '/';
        start = slash + 1;
    }
}

}  // namespace

DaruNewsService::DaruNewsService() = default;

// Operations were given a pointer to this service and are reference counted, so they can outlive
// it. Waiting ones are covered too, being in pendingRequests_ as well. The loop walks the list
// itself, so detach() must not remove anything from it.
DaruNewsService::~DaruNewsService() {
    for (const auto& operation : pendingRequests_) {
        operation->detach();
    }
}

// Null properties leave all current settings as they are.
void DaruNewsService::initialize(const RefCountedPtr<PropertySet>& properties) {
    KX_CHECK_UI_THREAD();
    CheckTransferWiring("news service");
    if (!properties) {
        return;
    }
    std::string userAgent = properties->getProperty(Constants::PROP_CLIENT_USER_AGENT);
    clientInfo_.setUserAgent(userAgent.empty() ? Constants::DEFAULT_USER_AGENT : userAgent);

    const std::string proxyInfo = properties->getProperty(Constants::PROP_PROXY_INFO);
    std::string proxyHost;
    int proxyPort = 0;
    // The parsed host and port serve only this test; the client info receives the original string,
    // and only when the parser returns 2.
    if (VarendaVuzadiFxUtil::parseProxyInfo(proxyInfo, proxyHost, proxyPort) == 2) {
        clientInfo_.setProxy(proxyInfo);
    }

    // Looked up only while unset, so a repeated initialize() keeps the manager it already has.
    if (!errorManager_) {
        VodavoZeverContainer* container = VodavoZeverContainer::instance();
        if (container != nullptr) {
            errorManager_ = container->getErrorManager();
        }
    }

    baseUrl_ = properties->getProperty(Constants::PROP_NEWS_SERVICE_URL);
    const std::string timeout = properties->getProperty(Constants::PROP_NEWS_SERVICE_TIMEOUT);
    timeout_ = timeout.empty() ? 60 : static_cast<int32_t>(std::atoi(timeout.c_str()));
    userName_ =
        PropertyOr(*properties, Constants::PROP_NEWS_USER_NAME, Constants::DEFAULT_NEWS_USER_NAME);
    password_ =
        PropertyOr(*properties, Constants::PROP_NEWS_PASSWORD, Constants::DEFAULT_NEWS_PASSWORD);

    const std::string certFile = properties->getProperty(Constants::PROP_CACERT_FILE);
    if (!certFile.empty()) {
        clientInfo_.setCertFile(certFile);
    }
}

RefCountedPtr<AsyncNewsRequestOperation> DaruNewsService::asyncRequestMasterIndex(void* user) {
    KX_CHECK_UI_THREAD();
    return internalAsyncRequestNewsFile(user, TYPE_MASTER_INDEX, "", getMasterIndexFileName());
}

// The date is checked only as part of the finished file name, so one that makes the name unusable
// yields a refused operation.
RefCountedPtr<AsyncNewsRequestOperation> DaruNewsService::asyncRequestHeaderLine(
    const std::string& date, void* user) {
    KX_CHECK_UI_THREAD();
    return internalAsyncRequestNewsFile(user, TYPE_HEADER_LINE, date,
                                        getNewsHeaderLineNameForDate(date));
}

RefCountedPtr<AsyncNewsRequestOperation> DaruNewsService::asyncRequestNewsDetail(
    const std::string& fileName, void* user) {
    KX_CHECK_UI_THREAD();
    return internalAsyncRequestNewsFile(user, TYPE_DETAIL, "", fileName);
}

// Returns an operation in either case. A name that cannot form a path is refused before it enters
// a list, so it never takes a slot.
RefCountedPtr<AsyncNewsRequestOperation> DaruNewsService::internalAsyncRequestNewsFile(
    void* user, int requestType, const std::string& date, const std::string& fileName) {
    RefCountedPtr<DaruNewsRequestOperation> operation =
        new DaruNewsRequestOperation(this, requestType, date, fileName, user);
    const platform::Result<std::string> path = NewsFileUrlPath(fileName);
    if (!path) {
        operation->refuse(ErrorInfo::make(VarendaVuzadiFxConstants::ComponentCode_NewsService,
                                          VodavoZeverConstants::ErrorDomain_VodavoZever,
                                          VodavoZeverConstants::ERR_InvalidMessageData,
                                          path.error().message));
        return operation;
    }
    pendingRequests_.push_back(operation);
    // The URL is fixed here with the current baseUrl_, whereas client info, credentials and
    // timeout are read when the request starts.
    waitingRequests_.push_back({operation, baseUrl_ + "/" + *path});
    startWaitingRequests();
    return operation;
}

void DaruNewsService::startWaitingRequests() {
    while (transfersInFlight_ < MAX_TRANSFERS_IN_FLIGHT && !waitingRequests_.empty()) {
        // The entry is taken out and the slot counted before start() runs, so a removal made from
        // within start() finds the queue and the count up to date. The local copy keeps the
        // operation alive meanwhile.
        const WaitingRequest next = std::move(waitingRequests_.front());
        waitingRequests_.pop_front();
        ++transfersInFlight_;
        next.operation->start(next.url, clientInfo_, userName_, password_, timeout_);
    }
}

// For started operations only: it gives back a slot, which a waiting one has not taken yet. The
// list's reference is dropped here, so a caller that goes on using the operation needs its own.
void DaruNewsService::removeAsyncRequest(DaruNewsRequestOperation* operation) {
    pendingRequests_.remove_if(
        [operation](const auto& pending) { return pending.get() == operation; });
    if (transfersInFlight_ > 0) {
        --transfersInFlight_;
    }
    startWaitingRequests();
}

// The counterpart for operations that have not started: transfersInFlight_ stays unchanged and no
// other request is started.
void DaruNewsService::removeWaitingRequest(DaruNewsRequestOperation* operation) {
    pendingRequests_.remove_if(
        [operation](const auto& pending) { return pending.get() == operation; });
    for (auto it = waitingRequests_.begin(); it != waitingRequests_.end(); ++it) {
        if (it->operation.get() == operation) {
            waitingRequests_.erase(it);
            return;
        }
    }
}

// Replaces the previous listener; with null, the fireOn methods do nothing.
void DaruNewsService::setNewsListener(XmlNewsListener* listener) {
    KX_CHECK_UI_THREAD();
    listener_ = listener;
}

void DaruNewsService::cancelAllPendingAsyncRequests() {
    KX_CHECK_UI_THREAD();
    // Walking a copy keeps the loop valid when cancel() leads to a removal from pendingRequests_,
    // and its references keep the operations alive. A waiting request that starts in a freed slot
    // meanwhile is in the copy too, so its turn still comes.
    const std::vector<RefCountedPtr<DaruNewsRequestOperation>> copy(pendingRequests_.begin(),
                                                                    pendingRequests_.end());
    for (const auto& operation : copy) {
        operation->cancel();
    }
}

std::string DaruNewsService::getMasterIndexFileName() const {
    return Constants::NEWS_MASTER_INDEX_FILE;
}

std::string DaruNewsService::getNewsHeaderLineNameForDate(const std::string& date) const {
    // The template's "%s" is replaced as text: the date is never a format.
    std::string name = Constants::NEWS_HEAD_LINE_FILE_TEMPLATE;
    const auto at = name.find("%s");
    if (at != std::string::npos) {
        // Replaces the two characters of the first "%s" only: "x%s.xml" with "D1" gives "xD1.xml".
        // A template without it is returned unchanged.
        name.replace(at, 2, date);
    }
    return name;
}

// Requests still waiting use the new proxy as well, since clientInfo_ is handed over at their
// start.
void DaruNewsService::setProxy(const std::string& proxy) {
    clientInfo_.setProxy(proxy);
}

void DaruNewsService::fireOnNewsMasterIndexReceived(void* user,
                                                    const RefCountedPtr<XmlDocument>& document) {
    if (listener_ != nullptr) {
        listener_->onNewsMasterIndexReceived(this, user, document);
    }
}

void DaruNewsService::fireOnNewsHeaderLineReceived(void* user,
                                                   const RefCountedPtr<XmlDocument>& document,
                                                   const std::string& date) {
    if (listener_ != nullptr) {
        listener_->onNewsHeaderLineReceived(this, user, document, date);
    }
}

void DaruNewsService::fireOnNewsDetailReceived(void* user,
                                               const RefCountedPtr<XmlDocument>& document,
                                               const std::string& fileName) {
    if (listener_ != nullptr) {
        listener_->onNewsDetailReceived(this, user, document, fileName);
    }
}

void DaruNewsService::fireOnNewsError(void* user, const ErrorInfo& error,
                                      const std::string& fileName) {
    if (listener_ != nullptr) {
        listener_->onNewsError(this, user, error, fileName);
    }
}

// Only header line requests are created with a caller's date; the other two types carry an empty
// one, so requestType tells the listener which arguments matter.
void DaruNewsService::fireOnNewsRequestCanceled(void* user, int requestType,
                                                const std::string& date,
                                                const std::string& fileName) {
    if (listener_ != nullptr) {
        listener_->onNewsRequestCanceled(this, user, requestType, date, fileName);
    }
}

}  // namespace kxl
