/*
 * Lends libcurl easy handles to transfers by host key and takes them back for reuse. A handle
 * moves from idle to busy in acquire and back in release, which must get the same key. The pool's
 * mutex guards these lists, while a separate share object, with its own locks, lets all handles
 * use common TLS sessions and resolved names. Both the pool and the share object are created on
 * first use and never destroyed.
 */
#include "transfer/TransferHandlePool.h"

#include <algorithm>
#include <array>

#include "transfer/CurlTransferSettings.h"

namespace kxl {
namespace {

// The share object: one lock per kind of shared data.
struct Share {
    CURLSH* handle = nullptr;
    // Indexed by curl_lock_data, so work on TLS sessions does not hold up name lookups.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

Share& TheShare() {
    static Share* const share = [] {
        auto* created = new Share();
        EnsureCurlInitialized();
        // If this fails the handle stays null, and easy handles are then made without sharing.
        created->handle = curl_share_init();
        if (created->handle != nullptr) {
            curl_share_setopt(
                created->handle, CURLSHOPT_LOCKFUNC,
                +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
                    // The requested access kind is ignored: readers lock exclusively too, which a
                    // plain mutex allows.
                    static_cast<Share*>(user)->locks[data].lock();
                });
            curl_share_setopt(
                created->handle, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
                    static_cast<Share*>(user)->locks[data].unlock();
                });
            // Hands the callbacks the Share whose locks they use.
            curl_share_setopt(created->handle, CURLSHOPT_USERDATA, created);
            curl_share_setopt(created->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(created->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
        return created;
    }();
    return *share;
}

}  // namespace

void TransferHandlePool::initializeLibrary() {
    TheShare();
}

CURL* TransferHandlePool::newHandle() {
    CURL* handle = curl_easy_init();
    if (handle != nullptr && TheShare().handle != nullptr) {
        curl_easy_setopt(handle, CURLOPT_SHARE, TheShare().handle);
    }
    return handle;
}

TransferHandlePool& TransferHandlePool::instance() {
    static TransferHandlePool* const pool = new TransferHandlePool();
    return *pool;
}

CURL* TransferHandlePool::acquire(const std::string& hostKey) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[hostKey];
    CURL* handle = nullptr;
    if (!entry.idle.empty()) {
        // The handle idle for longest goes first, since release appends at the back: after A and
        // then B are released, A is lent next.
        handle = entry.idle.front();
        entry.idle.erase(entry.idle.begin());
    } else {
        handle = newHandle();
    }
    // A failed creation is not recorded, so busy never holds null.
    if (handle != nullptr) {
        entry.busy.push_back(handle);
    }
    return handle;
}

bool TransferHandlePool::release(const std::string& hostKey, CURL* handle) {
    // A full reset: a POST flag or credentials must not carry over to the next transfer.
    curl_easy_reset(handle);
    if (TheShare().handle != nullptr) {
        curl_easy_setopt(handle, CURLOPT_SHARE, TheShare().handle);
    }
    {
        // The reset has to come before this block: once the handle is in the idle list, another
        // thread may take it at once.
        std::lock_guard lock(mutex_);
        auto found = entries_.find(hostKey);
        if (found != entries_.end()) {
            auto& busy = found->second.busy;
            auto it = std::find(busy.begin(), busy.end(), handle);
            if (it != busy.end()) {
                busy.erase(it);
                found->second.idle.push_back(handle);
                return true;
            }
        }
    }
    curl_easy_cleanup(handle);  // not ours: close it rather than lose it
    return false;
}

void TransferHandlePool::closeAll() {
    std::map<std::string, Entry> entries;
    {
        std::lock_guard lock(mutex_);
        // The lists are emptied under the lock and the handles closed outside it. A busy handle
        // closed here must not be passed to release afterwards, as it no longer exists.
        entries.swap(entries_);
    }
    for (auto& [key, entry] : entries) {
        for (CURL* handle : entry.idle) {
            curl_easy_cleanup(handle);
        }
        for (CURL* handle : entry.busy) {
            curl_easy_cleanup(handle);
        }
    }
}

}  // namespace kxl
