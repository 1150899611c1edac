#pragma once
// A news listener that does nothing by default.
//
// A bridge object (CVodavoZeverWnd.h) that wants the news service's files derives from this
// adapter as well and overrides only the callbacks it cares about; the others drop what they
// are given. The service calls it on the UI thread (XmlNewsService.h) and does not own it: the
// listener is taken off the service (setNewsListener(nullptr)) before it is destroyed.
//
// The bridge itself is not a news listener, so code that never hears news does not parse the
// news service's header.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <string>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/XmlNewsService.h"

#pragma GCC visibility push(default)

class XmlNewsListenerAdapter : public kxl::XmlNewsListener {
public:
    void onNewsMasterIndexReceived(kxl::XmlNewsService* service, void* user,
                                   const kxl::RefCountedPtr<kxl::XmlDocument>& document) override;
    void onNewsHeaderLineReceived(kxl::XmlNewsService* service, void* user,
                                  const kxl::RefCountedPtr<kxl::XmlDocument>& document,
                                  const std::string& date) override;
    void onNewsDetailReceived(kxl::XmlNewsService* service, void* user,
                              const kxl::RefCountedPtr<kxl::XmlDocument>& document,
                              const std::string& fileName) override;
    void onNewsError(kxl::XmlNewsService* service, void* user, const kxl::ErrorInfo& error,
                     const std::string& text) override;
    void onNewsRequestCanceled(kxl::XmlNewsService* service, void* user, int requestType,
                               const std::string& text1, const std::string& text2) override;
};

#pragma GCC visibility pop
