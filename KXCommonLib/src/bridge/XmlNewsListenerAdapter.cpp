/*
 * Supplies empty bodies for the news callbacks, so a listener built on it needs code only for the
 * results it uses. No state is kept and no argument is read.
 */
#include "KXCommonLib/bridge/XmlNewsListenerAdapter.h"

// Every callback drops what it is given; a listener overrides the ones it needs.

void XmlNewsListenerAdapter::onNewsMasterIndexReceived(
    kxl::XmlNewsService*, void*, const kxl::RefCountedPtr<kxl::XmlDocument>&) {}

void XmlNewsListenerAdapter::onNewsHeaderLineReceived(kxl::XmlNewsService*, void*,
                                                      const kxl::RefCountedPtr<kxl::XmlDocument>&,
                                                      const std::string&) {}

void XmlNewsListenerAdapter::onNewsDetailReceived(kxl::XmlNewsService*, void*,
                                                  const kxl::RefCountedPtr<kxl::XmlDocument>&,
                                                  const std::string&) {}

// Failures and cancellations are swallowed here just like results: a listener that waits for an
// answer has to override both, or it never learns that none will come.
void XmlNewsListenerAdapter::onNewsError(kxl::XmlNewsService*, void*, const kxl::ErrorInfo&,
                                         const std::string&) {}

void XmlNewsListenerAdapter::onNewsRequestCanceled(kxl::XmlNewsService*, void*, int,
                                                   const std::string&, const std::string&) {}
