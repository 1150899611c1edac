#pragma once
// A process-wide cache from host names to IPv4 addresses, able to rewrite a URL so that it
// names its host by address. Entries are never removed or refreshed: a host keeps its first
// address for the life of the process.

#include <map>
#include <mutex>
#include <string>

namespace kxl {

class ErrorInfo;

class SimpleDNSCache {
public:
    // Creates the cache when there is none. UI thread, at start-up.
    static void initialize();
    // Destroys the cache. UI thread, at clean-up, when no other thread uses it.
    static void cleanup();
    // The cache, or null.
    static SimpleDNSCache* instance();

    // Any thread. Whether the URL's host has an address in the cache.
    bool isHostResolved(const std::string& url) const;
    // Any thread. The URL with its host replaced by the host's dotted address, looked up and
    // stored when new. A failed lookup returns the URL unchanged and fills *error (when given)
    // with domain "System", the resolver's error code and its text. The lookup itself runs
    // without the cache's lock.
    std::string resolve(const std::string& url, ErrorInfo* error);

    SimpleDNSCache(const SimpleDNSCache&) = delete;
    SimpleDNSCache& operator=(const SimpleDNSCache&) = delete;

protected:
    // The first IPv4 address of the host as dotted text, or empty with *error filled.
    static std::string resolveHost(const std::string& host, const char* service, ErrorInfo* error);

private:
    SimpleDNSCache() = default;
    ~SimpleDNSCache();

    static SimpleDNSCache* _instance;
    std::map<std::string, std::string> hosts_;
    mutable std::mutex mutex_;
};

}  // namespace kxl
