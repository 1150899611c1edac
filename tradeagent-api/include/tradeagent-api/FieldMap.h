#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tradeagent-api/RecordData.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The sorted name-to-value store behind records, message bodies and message headers: one
// counted reference per field, kept in ascending byte order of the names; of two sets of one
// name the later wins.
//
// Fields set in ascending name order are appended, and a set that replaces an existing field
// changes it in place. Any other new name is appended unsorted, and the next read sorts those
// (stably, by a radix sort of the names' first bytes) and merges them in one pass, so building a
// map costs about the same in any order of names instead of one shift of the stored fields per
// out-of-order name. Reads are therefore
// not free of writes: like the counted values it holds, a map is used by one thread at a time.
class FieldMap {
public:
    using Entry = std::pair<std::string, RefCountedPtr<FieldValue>>;

    FieldMap() = default;
    FieldMap(const FieldMap&) = default;
    FieldMap(FieldMap&& other) noexcept;
    FieldMap& operator=(const FieldMap&) = default;
    FieldMap& operator=(FieldMap&& other) noexcept;
    ~FieldMap();

    bool has(const std::string& name) const { return find(name) != nullptr; }
    int32_t count() const;
    std::vector<std::string> names() const;
    std::vector<RecordData::Field> fields(const RecordData& owner) const;
    RefCountedPtr<FieldValue> get(const std::string& name) const;
    void set(const std::string& name, FieldValue* value);
    // The same as set(entry.first, entry.second), taking the name and the reference from
    // `entry`; appending a name above the last one moves them without copying or counting.
    void take(Entry&& entry) {
        if (pendingFrom_ == kNoPending &&
            (entries_.empty() || nameBefore(entries_.back().first, entry.first))) {
            entries_.push_back(std::move(entry));
            return;
        }
        place(std::move(entry));
    }
    void remove(const std::string& name);
    void clear();
    // Makes room for `count` fields in one allocation.
    void reserve(std::size_t count) { entries_.reserve(count); }
    // Replaces the content with the fields of `source` (values shared).
    void assignFrom(const RecordData& source);
    // The fields in ascending name order, each name once.
    const std::vector<Entry>& entries() const;

private:
    // a < b in byte order; names mostly differ in their first byte, which settles it without a
    // call.
    static bool nameBefore(const std::string& a, const std::string& b) {
        if (!a.empty() && !b.empty() && a[0] != b[0]) {
            return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
        }
        return a < b;
    }
    const Entry* find(const std::string& name) const;
    // Places a field whose name is not above the last stored one.
    void place(Entry&& entry);
    // Sorts the fields set out of order into the sorted part.
    void settle() const;

    static constexpr std::size_t kNoPending = static_cast<std::size_t>(-1);

    // entries_[0, pendingFrom_) is sorted by name, each name once. From pendingFrom_ on come
    // the names set out of order since the last read, in the order they were set: a name may
    // repeat there and may stand in the sorted part too (the later set wins). kNoPending: the
    // whole array is sorted.
    mutable std::vector<Entry> entries_;
    mutable std::size_t pendingFrom_ = kNoPending;
};

}  // namespace kxl

#pragma GCC visibility pop
