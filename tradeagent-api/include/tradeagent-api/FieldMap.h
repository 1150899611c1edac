#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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
// The names and the values are two parallel arrays. The names are a table of their own that
// maps may share: the records a reader builds from one list usually have the same names, so they
// hold one table between them instead of a copy each (the reader hands it over with adopt). A
// map copies a shared table before it changes its names; replacing a value changes no name.
//
// Fields set in ascending name order are appended, and a set that replaces an existing field
// changes it in place. Any other new name waits, as bytes, beside the sorted names, and the next
// read sorts the waiting ones (stably, by a radix sort of the names' first bytes) and merges them
// in one pass, each made a string once in its place, so building a map costs about the same in
// any order of names instead of one shift of the stored fields per out-of-order name. Reads are
// therefore not free of writes: like the counted values it holds, a map is used by one thread at a
// time. A shared name table is never changed, so maps on different threads may share one.
class FieldMap {
public:
    using Entry = std::pair<std::string, RefCountedPtr<FieldValue>>;

    // The values' array comes from the pool the values themselves come from (a record of a
    // reply's list holds a few dozen), not from the global allocator.
    template <class T>
    struct PooledAllocator {
        using value_type = T;
        PooledAllocator() = default;
        template <class U>
        PooledAllocator(const PooledAllocator<U>&) noexcept {}
        T* allocate(std::size_t n) {
            return static_cast<T*>(RefCounted::operator new(n * sizeof(T)));
        }
        void deallocate(T* p, std::size_t n) noexcept {
            RefCounted::operator delete(p, n * sizeof(T));
        }
        friend bool operator==(const PooledAllocator&, const PooledAllocator&) { return true; }
    };
    using Values = std::vector<FieldValue*, PooledAllocator<FieldValue*>>;

    // A name table: ascending names, each once, with a count of the maps (and readers) that hold
    // it. Defined inside the library.
    class Names;

    FieldMap() = default;
    // Shares the names and the values of `other` (its unsorted names are sorted first).
    FieldMap(const FieldMap& other);
    FieldMap(FieldMap&& other) noexcept;
    FieldMap& operator=(const FieldMap& other);
    FieldMap& operator=(FieldMap&& other) noexcept;
    ~FieldMap();

    bool has(const std::string& name) const { return find(name) != kNotFound; }
    int32_t count() const;
    std::vector<std::string> names() const;
    std::vector<RecordData::Field> fields(const RecordData& owner) const;
    RefCountedPtr<FieldValue> get(const std::string& name) const;
    void set(const std::string& name, FieldValue* value);
    // The same as set(entry.first, entry.second), taking the name and the reference from
    // `entry`.
    void take(Entry&& entry);
    void remove(const std::string& name);
    void clear();
    // Makes room for `count` fields in one allocation.
    void reserve(std::size_t count);
    // Replaces the content with the fields of `source` (values shared).
    void assignFrom(const RecordData& source);
    // Replaces the content with the names of `names` (ascending, each once), which the map then
    // shares, and as many null values, and returns the values' array: the caller stores there
    // one counted reference per name, which the map takes over.
    FieldValue** adopt(Names* names);
    // The same with the names of `model`, whose table the map then shares.
    FieldValue** adoptNamesOf(const FieldMap& model);

private:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    static constexpr std::size_t kNoPending = static_cast<std::size_t>(-1);

    // The position of `name`, or kNotFound.
    std::size_t find(const std::string& name) const;
    // The name table, made this map's own (copied when shared) before its names change.
    std::vector<std::string>& ownNames();
    // Appends a field (name and value in step); the value's reference is added here.
    void append(std::string&& name, FieldValue* value);
    // Places a field whose name is not above the last stored one.
    void place(std::string_view name, FieldValue* value);
    // Adds a field whose name waits to be sorted in; the value's reference is added here.
    void wait(std::string_view name, FieldValue* value);
    // Sorts the fields set out of order into the sorted part.
    void settle() const;
    // Releases every value and the name table.
    void release() noexcept;

    // names_->list[i] names values_[i] for i below pendingFrom_; the list is sorted by name, each
    // name once. From pendingFrom_ on, values_[pendingFrom_ + k] belongs to the table's waiting
    // name k (Names::pendingName): the names set out of order since the last read, in the order
    // they were set; a name may repeat there and may stand in the sorted part too (the later set
    // wins). kNoPending: nothing waits. Only a map's own table has waiting names; a copy sorts
    // them in before it shares the table. Null: no fields.
    Names* names_ = nullptr;
    mutable Values values_;  // one counted reference each; null allowed
    mutable std::size_t pendingFrom_ = kNoPending;
};

}  // namespace kxl

#pragma GCC visibility pop
