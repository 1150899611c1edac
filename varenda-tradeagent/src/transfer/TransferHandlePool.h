#pragma once
// Reusable libcurl easy handles per host, shared by all workers; and the process's libcurl
// set-up with the TLS-session and name caches that every handle shares.

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kxl {

class TransferHandlePool {
public:
    static TransferHandlePool& instance();

    // Idle handle of the host, or a new one (null when libcurl cannot make one). Any thread.
    CURL* acquire(const std::string& hostKey);
    // Clears the handle completely (options, callbacks; the connection stays open) and makes it
    // idle again. False when it is not among the busy handles of the host; it is then closed.
    bool release(const std::string& hostKey, CURL* handle);
    // Closes every handle, idle and busy. Only when no transfer runs.
    void closeAll();

    // A new handle that is not pooled but shares the TLS-session and name caches.
    static CURL* newHandle();
    // Global libcurl set-up; idempotent.
    static void initializeLibrary();

private:
    struct Entry {
        std::vector<CURL*> idle;
        std::vector<CURL*> busy;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace kxl
