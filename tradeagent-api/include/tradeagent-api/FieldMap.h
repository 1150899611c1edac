#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tradeagent-api/RecordData.h"

namespace kxl {
// The library's own (not exported): declared before the exported interface begins.
class DocumentArena;
}  // namespace kxl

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

    // The values' array: a vector of pointers whose storage comes from the pool the values
    // themselves come from (a record of a reply's list holds a few dozen), not from the global
    // allocator, or is lent by memory that outlives the array (a reply's own, for a record made
    // there): lent storage is never freed by the array, and an array that outgrows it moves to
    // storage of its own. Copies have storage of their own.
    class Values {
    public:
        Values() = default;
        Values(const Values& other);
        Values(Values&& other) noexcept;
        Values& operator=(const Values& other);
        Values& operator=(Values&& other) noexcept;
        ~Values();

        FieldValue** data() const { return data_; }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_ & ~kLent; }
        bool lent() const { return (capacity_ & kLent) != 0; }
        bool empty() const { return size_ == 0; }
        FieldValue** begin() const { return data_; }
        FieldValue** end() const { return data_ + size_; }
        FieldValue*& operator[](std::size_t i) const { return data_[i]; }

        // Throw std::bad_alloc, leaving the array as it was.
        void reserve(std::size_t count);
        void push_back(FieldValue* value);
        // `count` copies of `value`, in `lent` (room for `count`, outliving the array) when given.
        void assign(std::size_t count, FieldValue* value, FieldValue** lent = nullptr);
        // The same with the `count` entries left unset, for the caller to set.
        void resizeUnset(std::size_t count, FieldValue** lent = nullptr);

        void pop_back() { --size_; }
        void erase(FieldValue** at);
        void clear() { size_ = 0; }
        void swap(Values& other) noexcept;

    private:
        static constexpr uint32_t kLent = 0x80000000u;  // in capacity_: the storage is lent
        void freeStorage() noexcept;

        FieldValue** data_ = nullptr;
        uint32_t size_ = 0;
        uint32_t capacity_ = 0;
    };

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
    // fields(owner) written over `into`, which keeps its storage.
    void readFields(const RecordData& owner, std::vector<RecordData::Field>& into) const;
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
    // one counted reference per name, which the map takes over. The array is `lent` when given:
    // room for as many values, which outlives the map and which the map never frees.
    FieldValue** adopt(Names* names, FieldValue** lent = nullptr);
    // For the library's JSON reader, on a map that has no fields: as adopt, but the caller has
    // taken the hold on `names` that the map takes over (one of many it takes at once for the
    // maps it fills), and the entries are left unset: the caller sets every one of them before
    // the map is used or released. Throws std::bad_alloc (the hold then stays the caller's).
    FieldValue** adoptHeld(Names* names, FieldValue** lent);
    // The same as adopt with the names of `model`, whose table the map then shares.
    FieldValue** adoptNamesOf(const FieldMap& model);
    // For the reply readers, right after adopt: some of the values stored are values
    // `document` holds (made in its memory, or taken from the value cache and held there once for
    // all its records), marked as held (DocumentArena::markHeld) instead of counted references;
    // the map takes over one count of the document, which it keeps until it lets go of all its
    // values (cleared, replaced as a whole or destroyed).
    void holdDocument(DocumentArena* document) noexcept { document_ = document; }
    // For a record made in `document` that is being destroyed, which lets go of its own count of
    // the document afterwards: when the map holds a count of that document, the map gives it up
    // to the caller (true), who drops it with its own in one step. The map's values stay valid
    // until the caller drops the counts.
    bool handOverDocument(const DocumentArena* document) noexcept {
        if (document_ != document) {
            return false;
        }
        document_ = nullptr;
        return true;
    }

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
    // Releases every value, the name table and the document.
    void release() noexcept;
    // Before a counted value is stored: an array lent by a document no longer holds only values
    // that need no release.
    void storingCounted();

    // names_->list[i] names values_[i] for i below pendingFrom_; the list is sorted by name, each
    // name once. From pendingFrom_ on, values_[pendingFrom_ + k] belongs to the table's waiting
    // name k (Names::pendingName): the names set out of order since the last read, in the order
    // they were set; a name may repeat there and may stand in the sorted part too (the later set
    // wins). kNoPending: nothing waits. Only a map's own table has waiting names; a copy sorts
    // them in before it shares the table. Null: no fields.
    Names* names_ = nullptr;
    // One counted reference each (null allowed), or a value document_ holds, marked as held. An
    // array lent by a document says beside it whether every entry is null or held
    // (DocumentArena::holdsAll): letting go of the values then reads none of them.
    mutable Values values_;
    mutable std::size_t pendingFrom_ = kNoPending;
    // The document that holds the values marked as held (lowest address bit set), which stand in
    // values_ without a count of their own; the map holds one count of it. Copies share it.
    // Null: none.
    DocumentArena* document_ = nullptr;
};

}  // namespace kxl

#pragma GCC visibility pop
