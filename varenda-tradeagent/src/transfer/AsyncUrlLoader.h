#pragma once
// One HTTP transfer, configured and started on the UI thread, whose events come back to a
// listener on the UI thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kxl {

class AsyncUrlLoader;
class ErrorInfo;

// Receives a loader's events, always on the UI thread. Not owned by the loader.
class AsyncUrlStreamingListener {
public:
    virtual ~AsyncUrlStreamingListener() = default;
    // A chunk of the reply body, valid only during the call.
    virtual void onUrlDataReceived(AsyncUrlLoader* loader, const std::string& url, const char* data,
                                   std::size_t size) = 0;
    // HTTP status 200: the whole body has been delivered.
    virtual void onUrlLoadingFinished(AsyncUrlLoader* loader, const std::string& url) = 0;
    // The transfer failed (see AsyncUrlLoaderImpl for the errors).
    virtual void onUrlLoadingFailed(AsyncUrlLoader* loader, const std::string& url,
                                    const ErrorInfo* error) = 0;
    virtual void onUrlLoadingCanceled(AsyncUrlLoader* loader, const std::string& url) = 0;
    // The last event: the loader is deleted right after this call returns.
    virtual void onUrlLoaderDestroyed(AsyncUrlLoader* loader, const std::string& url) = 0;
};

class AsyncUrlLoader {
public:
    virtual ~AsyncUrlLoader() = default;

    virtual void setMethod(const std::string& method) = 0;
    virtual std::string getMethod() const = 0;
    // Adds the header or replaces the value of that name.
    virtual void setHeader(const std::string& name, const std::string& value) = 0;
    virtual bool hasHeader(const std::string& name) const = 0;
    // Empty when absent.
    virtual std::string getHeader(const std::string& name) const = 0;
    virtual void removeHeader(const std::string& name) = 0;
    // Keeps its own copy of the body; a previous copy is freed.
    virtual void setPostData(const void* bytes, std::size_t size) = 0;
    // The body as exactly getPostDataSize() bytes; empty when none.
    virtual std::string getPostData() const = 0;
    // The kept copy, or null.
    virtual const char* getPostDataBuffer() const = 0;
    virtual std::size_t getPostDataSize() const = 0;
    // The caller's tag; never read by the loader.
    virtual int32_t getUserData() const = 0;
    virtual void setUserData(int32_t tag) = 0;
    virtual std::string getUrl() const = 0;
    // UI thread. Starts the transfer; every outcome reaches the listener as events. The loader
    // deletes itself after its destroy event: the caller must not delete it once started.
    virtual void asyncLoad(const std::string& url, AsyncUrlStreamingListener* listener) = 0;
    // Loads getUrl() again with the given listener.
    void asyncLoad(AsyncUrlStreamingListener* listener) { asyncLoad(getUrl(), listener); }
    // True from asyncLoad until the transfer has returned.
    virtual bool isLoading() const = 0;
    virtual bool isCanceled() const = 0;
    // UI thread. Marks the loader canceled; while it is loading, the listener is told with a
    // canceled event, always before the destroy event. Later data, finished and failed events
    // are dropped, and a running transfer is aborted within about a second, which frees its
    // worker. A second call does nothing.
    virtual void cancel() = 0;
    // UI thread. The listener hears nothing more from this loader, not even its destroy event:
    // for a listener that goes away before the transfer has ended. The loader still deletes
    // itself after its transfer.
    virtual void detachListener() = 0;
};

}  // namespace kxl
