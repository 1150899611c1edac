#pragma once

#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ChartService;
class ThreadPool;
class VodavoZever;
class VodavoZeverErrorManager;
class XmlNewsService;

// The process-wide holder of the long-lived communication objects: the client agent, the error
// manager, the news and chart services (counted references) and the worker pool (a plain
// pointer, never freed here). Filled and emptied on the UI thread; no locking.
class VodavoZeverContainer {
public:
    VodavoZeverContainer(const VodavoZeverContainer&) = delete;
    VodavoZeverContainer& operator=(const VodavoZeverContainer&) = delete;

    // The container, created when the library is loaded; null after cleanup.
    static VodavoZeverContainer* instance();
    // Destroys the container: releases the agent, the error manager, the news service and the
    // chart service, in this order. The thread pool is left to its owner. A second call does
    // nothing.
    static void cleanup();

    // Each setter takes a reference to the new object (null allowed), then releases the old one.
    void setVodavoZever(VodavoZever* agent);
    void setErrorManager(VodavoZeverErrorManager* manager);
    void setXmlNewsService(XmlNewsService* service);
    void setChartService(ChartService* service);
    void setThreadPool(ThreadPool* pool) { threadPool_ = pool; }

    // The stored objects; no reference is taken.
    VodavoZever* getVodavoZever() const { return agent_.get(); }
    VodavoZeverErrorManager* getErrorManager() const { return errorManager_.get(); }
    ThreadPool* getThreadPool() const { return threadPool_; }
    XmlNewsService* getXmlNewsService() const { return newsService_.get(); }
    ChartService* getChartService() const { return chartService_.get(); }

private:
    VodavoZeverContainer();
    ~VodavoZeverContainer();

    static VodavoZeverContainer* s_instance;

    RefCountedPtr<VodavoZever> agent_;
    RefCountedPtr<VodavoZeverErrorManager> errorManager_;
    ThreadPool* threadPool_ = nullptr;  // not owned
    RefCountedPtr<XmlNewsService> newsService_;
    RefCountedPtr<ChartService> chartService_;
};

}  // namespace kxl

#pragma GCC visibility pop
