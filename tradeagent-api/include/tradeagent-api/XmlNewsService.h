#pragma once

#include <string>

#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/XmlDocument.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;
class XmlNewsService;

// Receives the news files and the outcome of news requests, on the UI thread, with the service
// and the user pointer of the request first.
class XmlNewsListener {
public:
    virtual ~XmlNewsListener() = default;

    virtual void onNewsMasterIndexReceived(XmlNewsService* service, void* user,
                                           const RefCountedPtr<XmlDocument>& document) = 0;
    virtual void onNewsHeaderLineReceived(XmlNewsService* service, void* user,
                                          const RefCountedPtr<XmlDocument>& document,
                                          const std::string& date) = 0;
    virtual void onNewsDetailReceived(XmlNewsService* service, void* user,
                                      const RefCountedPtr<XmlDocument>& document,
                                      const std::string& fileName) = 0;
    virtual void onNewsError(XmlNewsService* service, void* user, const ErrorInfo& error,
                             const std::string& text) = 0;
    virtual void onNewsRequestCanceled(XmlNewsService* service, void* user, int requestType,
                                       const std::string& text1, const std::string& text2) = 0;
};

// The handle of one pending news file request.
class AsyncNewsRequestOperation : public RefCounted {
public:
    virtual void* getUserObject() const = 0;
    // The service then calls onNewsRequestCanceled once.
    virtual void cancel() = 0;
    virtual bool isCanceled() const = 0;
    // One of XmlNewsService::TYPE_MASTER_INDEX, TYPE_HEADER_LINE, TYPE_DETAIL.
    virtual int getRequestType() const = 0;
    // The date of a header-line request; empty for the other types.
    virtual std::string getRequestDate() const = 0;
    virtual std::string getFileName() const = 0;
};

// The news service: fetches the news index, the daily headline lists and article details. It
// has one listener at a time (not owned).
class XmlNewsService : public RefCounted {
public:
    static constexpr int TYPE_MASTER_INDEX = 1;
    static constexpr int TYPE_HEADER_LINE = 2;
    static constexpr int TYPE_DETAIL = 3;

    virtual void initialize(const RefCountedPtr<PropertySet>& properties) = 0;
    virtual RefCountedPtr<AsyncNewsRequestOperation> asyncRequestMasterIndex(void* user) = 0;
    virtual RefCountedPtr<AsyncNewsRequestOperation> asyncRequestHeaderLine(const std::string& date,
                                                                            void* user) = 0;
    virtual RefCountedPtr<AsyncNewsRequestOperation> asyncRequestNewsDetail(
        const std::string& fileName, void* user) = 0;
    virtual bool hasPendingAsyncRequests() const = 0;
    virtual void cancelAllPendingAsyncRequests() = 0;
    virtual XmlNewsListener* getNewsListener() const = 0;
    virtual void setNewsListener(XmlNewsListener* listener) = 0;
    virtual std::string getMasterIndexFileName() const = 0;
    virtual std::string getNewsHeaderLineNameForDate(const std::string& date) const = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
