/*
 * Fetches news files over the network for a listener: a master index, the header lines of a date,
 * and single news details. initialize() fills the shared connection settings and must run before
 * the first request, since every request URL is built from the base address it reads. Each request
 * becomes an operation that is kept in pendingRequests_ while it runs and is started with those
 * settings. Results, errors and cancellations come back through the fire methods, which pass them
 * to the listener together with the caller's user pointer.
 */
#include "varenda-tradeagent/DaruNewsService.h"

#include <cstdlib>
#include <vector>

#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/DaruNewsRequestOperation.h"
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

}  // namespace

DaruNewsService::DaruNewsService() = default;

DaruNewsService::~DaruNewsService() {
    // Operations were given a pointer to this service, and callers may hold references that
    // outlive it, so each pending one is detached before the service goes away.
    for (const auto& operation : pendingRequests_) {
        operation->detach();
    }
}

void DaruNewsService::initialize(const RefCountedPtr<PropertySet>& properties) {
    if (!properties) {
        return;
    }
    std::string userAgent = properties->getProperty(Constants::PROP_CLIENT_USER_AGENT);
    clientInfo_.setUserAgent(userAgent.empty() ? Constants::DEFAULT_USER_AGENT : userAgent);

    const std::string proxyInfo = properties->getProperty(Constants::PROP_PROXY_INFO);
    std::string proxyHost;
    int proxyPort = 0;
    // Only kind 2, such as "host:8080", is taken over. An empty text, "." or a text without a
    // colon leaves the proxy in clientInfo_ as it was.
    if (VarendaVuzadiFxUtil::parseProxyInfo(proxyInfo, proxyHost, proxyPort) == 2) {
        clientInfo_.setProxy(proxyInfo);
    }

    // An error manager that is already set is kept; otherwise the container's is used, if a
    // container exists.
    if (!errorManager_) {
        VodavoZeverContainer* container = VodavoZeverContainer::instance();
        if (container != nullptr) {
            errorManager_ = container->getErrorManager();
        }
    }

    baseUrl_ = properties->getProperty(Constants::PROP_NEWS_SERVICE_URL);
    const std::string timeout = properties->getProperty(Constants::PROP_NEWS_SERVICE_TIMEOUT);
    // An empty setting gives 60 and "30" gives 30; text that does not start with a number gives 0,
    // because atoi reports no errors.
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
    return internalAsyncRequestNewsFile(user, TYPE_MASTER_INDEX, "", getMasterIndexFileName());
}

RefCountedPtr<AsyncNewsRequestOperation> DaruNewsService::asyncRequestHeaderLine(
    const std::string& date, void* user) {
    // The date travels with the operation as well as in the file name, so that the listener can be
    // told which day the document belongs to.
    return internalAsyncRequestNewsFile(user, TYPE_HEADER_LINE, date,
                                        getNewsHeaderLineNameForDate(date));
}

RefCountedPtr<AsyncNewsRequestOperation> DaruNewsService::asyncRequestNewsDetail(
    const std::string& fileName, void* user) {
    return internalAsyncRequestNewsFile(user, TYPE_DETAIL, "", fileName);
}

RefCountedPtr<AsyncNewsRequestOperation> DaruNewsService::internalAsyncRequestNewsFile(
    void* user, int requestType, const std::string& date, const std::string& fileName) {
    RefCountedPtr<DaruNewsRequestOperation> operation =
        new DaruNewsRequestOperation(this, requestType, date, fileName, user);
    // The operation is listed before it starts, so if it ends during start(), removeAsyncRequest()
    // can already find it; listed afterwards, a finished operation would stay in the list.
    pendingRequests_.push_back(operation);
    // The slash is added here, so the base address should not end in one.
    operation->start(baseUrl_ + "/" + fileName, clientInfo_, userName_, password_, timeout_);
    return operation;
}

// Matches by object identity and does nothing for an operation that is not listed. Erasing may
// release the last reference, so the pointer must not be used afterwards, and the loop stops
// because its iterator is no longer valid.
void DaruNewsService::removeAsyncRequest(DaruNewsRequestOperation* operation) {
    for (auto it = pendingRequests_.begin(); it != pendingRequests_.end(); ++it) {
        if (it->get() == operation) {
            pendingRequests_.erase(it);
            return;
        }
    }
}

void DaruNewsService::cancelAllPendingAsyncRequests() {
    // Canceling may call removeAsyncRequest(), which would invalidate an iteration over
    // pendingRequests_. The copy also holds a reference to each operation until the loop is done.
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
    // Only the first "%s" is replaced: "a%s.xml" with "0401" gives "a0401.xml". A template without
    // the marker is returned unchanged, whatever the date.
    const auto at = name.find("%s");
    if (at != std::string::npos) {
        name.replace(at, 2, date);
    }
    return name;
}

// Unlike initialize(), this passes the text on without checking its kind, so an empty text gets
// through too.
void DaruNewsService::setProxy(const std::string& proxy) {
    clientInfo_.setProxy(proxy);
}

void DaruNewsService::fireOnNewsMasterIndexReceived(void* user,
                                                    const RefCountedPtr<XmlDocument>& document) {
    // Without a listener the result is dropped silently; the other fire methods do the same.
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

void DaruNewsService::fireOnNewsRequestCanceled(void* user, int requestType,
                                                const std::string& date,
                                                const std::string& fileName) {
    // The request type tells the listener which values count: the date is empty for the master
    // index and for news details, while the file name is passed for all three kinds.
    if (listener_ != nullptr) {
        listener_->onNewsRequestCanceled(this, user, requestType, date, fileName);
    }
}

}  // namespace kxl
