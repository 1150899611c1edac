#pragma once
// The name table of FieldMap, shared between the maps (and the reader) that hold it.

#include <atomic>
#include <cstdint>
#include <string>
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

    void retain() { holders_.fetch_add(1, std::memory_order_relaxed); }
    // Drops one holder; the last one deletes the table.
    void release() {
        if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    // More than one holder: the table must not change.
    bool shared() const { return holders_.load(std::memory_order_acquire) > 1; }

    // Ascending, each once, unless the one map that holds the table has names set out of order
    // waiting behind its sorted part.
    std::vector<std::string> list;

private:
    std::atomic<int32_t> holders_{1};
};

}  // namespace kxl
