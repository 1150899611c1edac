#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tradeagent-api/RecordData.h"

namespace kxl {

// The sorted name-to-value store behind records, message bodies and message headers: one
// counted reference per field, kept in ascending byte order of the names.
class FieldMap {
public:
    using Entry = std::pair<std::string, RefCountedPtr<FieldValue>>;

    FieldMap() = default;
    FieldMap(const FieldMap&) = default;
    FieldMap(FieldMap&&) noexcept = default;
    FieldMap& operator=(const FieldMap&) = default;
    FieldMap& operator=(FieldMap&&) noexcept = default;
    ~FieldMap();

    bool has(const std::string& name) const { return find(name) != nullptr; }
    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    std::vector<std::string> names() const;
    std::vector<RecordData::Field> fields(const RecordData& owner) const;
    RefCountedPtr<FieldValue> get(const std::string& name) const;
    void set(const std::string& name, FieldValue* value);
    // The same as set(entry.first, entry.second), taking the name and the reference from
    // `entry`; appending a name above the last one moves them without copying or counting.
    void take(Entry&& entry);
    void remove(const std::string& name);
    void clear() { entries_.clear(); }
    // Makes room for `count` fields in one allocation.
    void reserve(std::size_t count) { entries_.reserve(count); }
    // Replaces the content with the fields of `source` (values shared).
    void assignFrom(const RecordData& source);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    const Entry* find(const std::string& name) const;

    std::vector<Entry> entries_;
};

}  // namespace kxl
