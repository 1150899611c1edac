#pragma once
// The name table of FieldMap, shared between the maps (and the reader) that hold it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tradeagent-api/FieldMap.h"

namespace kxl {

class FieldMap::Names {
public:
    // A new table held once, by the caller.
    Names() = default;
    explicit Names(std::vector<std::string> names) : list(std::move(names)) {}
    Names(const Names&) = delete;
    Names& operator=(const Names&) = delete;
    // Only for a table no one else holds yet; others are let go with release.
    ~Names() = default;

    // Adds `holds` holders (a reader takes holds for many maps at once).
    void retain(int32_t holds = 1) { holders_.fetch_add(holds, std::memory_order_relaxed); }
    // Drops `holds` holders; the last one deletes the table.
    void release(int32_t holds = 1) {
        if (holders_.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
            delete this;
        }
    }
    // More than one holder: the table must not change.
    bool shared() const { return holders_.load(std::memory_order_acquire) > 1; }

    // Ascending, each once.
    std::vector<std::string> list;

    // The names the one map that holds the table has set out of order since its last read, in
    // the order they were set, waiting to be sorted into `list`: their bytes one after another
    // and where each one ends. Kept as bytes, a waiting name is copied once, into its place in
    // `list`, instead of being made a string that every step of the sort then moves.
    std::string pendingBytes;
    std::vector<std::size_t> pendingEnds;

    std::size_t pendingCount() const { return pendingEnds.size(); }
    std::string_view pendingName(std::size_t k) const {
        const std::size_t begin = k ? pendingEnds[k - 1] : 0;
        return std::string_view(pendingBytes.data() + begin, pendingEnds[k] - begin);
    }
    // Throws std::bad_alloc, leaving the waiting names as they were.
    void addPending(std::string_view name) {
        pendingEnds.push_back(pendingBytes.size() + name.size());
        try {
            pendingBytes.append(name);
        } catch (...) {
            pendingEnds.pop_back();
            throw;
        }
    }
    // Forgets the waiting names and frees their storage.
    void clearPending() noexcept {
        std::string().swap(pendingBytes);
        std::vector<std::size_t>().swap(pendingEnds);
    }

private:
    std::atomic<int32_t> holders_{1};
};

}  // namespace kxl
