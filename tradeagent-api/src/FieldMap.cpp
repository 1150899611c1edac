#include "tradeagent-api/FieldMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "FieldNames.h"
#include "NameOrder.h"
#include "tradeagent-api/DocumentArena.h"

namespace kxl {

namespace {

using name_order::nameBefore;

// An entry of values_: a counted reference, null or a value the map's document holds, marked as
// held, which has no count of its own to release.
void releaseValue(FieldValue* entry) {
    if (entry && !DocumentArena::isHeld(entry)) {
        entry->removeRef();
    }
}

FieldValue* valueOf(FieldValue* entry) {
    return DocumentArena::unmark(entry);
}

FieldValue** allocateSlots(std::size_t count) {
    if (count >= 0x80000000u) {
        throw std::length_error("FieldMap: " + std::to_string(count) + " fields are too many");
    }
    return static_cast<FieldValue**>(RefCounted::operator new(count * sizeof(FieldValue*)));
}

}  // namespace

FieldMap::Values::Values(const Values& other) {
    if (other.size_ != 0) {
        data_ = allocateSlots(other.size_);
        std::memcpy(data_, other.data_, other.size_ * sizeof(FieldValue*));
        size_ = capacity_ = other.size_;
    }
}

FieldMap::Values::Values(Values&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FieldMap::Values& FieldMap::Values::operator=(const Values& other) {
    if (this != &other) {
        Values copy(other);
        swap(copy);
    }
    return *this;
}

FieldMap::Values& FieldMap::Values::operator=(Values&& other) noexcept {
    if (this != &other) {
        Values old(std::move(*this));
        swap(other);
    }
    return *this;
}

FieldMap::Values::~Values() {
    freeStorage();
}

void FieldMap::Values::freeStorage() noexcept {
    if (data_ && (capacity_ & kLent) == 0) {
        RefCounted::operator delete(data_, capacity_ * sizeof(FieldValue*));
    }
}

void FieldMap::Values::reserve(std::size_t count) {
    if (count <= capacity()) {
        return;
    }
    FieldValue** fresh = allocateSlots(count);
    if (size_ != 0) {
        std::memcpy(fresh, data_, size_ * sizeof(FieldValue*));
    }
    freeStorage();
    data_ = fresh;
    capacity_ = static_cast<uint32_t>(count);
}

void FieldMap::Values::push_back(FieldValue* value) {
    if (size_ == capacity()) {
        reserve(size_ != 0 ? 2 * std::size_t{size_} : 4);
    }
    data_[size_++] = value;
}

void FieldMap::Values::assign(std::size_t count, FieldValue* value, FieldValue** lent) {
    resizeUnset(count, lent);
    std::fill_n(data_, count, value);
}

void FieldMap::Values::resizeUnset(std::size_t count, FieldValue** lent) {
    if (lent) {
        if (count >= kLent) {
            throw std::length_error("FieldMap: " + std::to_string(count) + " fields are too many");
        }
        freeStorage();
        data_ = lent;
        capacity_ = static_cast<uint32_t>(count) | kLent;
    } else if (count > capacity()) {
        FieldValue** fresh = allocateSlots(count);
        freeStorage();
        data_ = fresh;
        capacity_ = static_cast<uint32_t>(count);
    }
    size_ = static_cast<uint32_t>(count);
}

void FieldMap::Values::erase(FieldValue** at) {
    std::move(at + 1, end(), at);
    --size_;
}

void FieldMap::Values::swap(Values& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

FieldMap::FieldMap(const FieldMap& other) {
    other.settle();
    values_ = other.values_;
    for (FieldValue* v : values_) {
        if (v && !DocumentArena::isHeld(v)) {
            v->addRef();
        }
    }
    names_ = other.names_;
    if (names_) {
        names_->retain();
    }
    document_ = other.document_;
    if (document_) {
        document_->retain();
    }
}

FieldMap::FieldMap(FieldMap&& other) noexcept
    : names_(std::exchange(other.names_, nullptr)),
      values_(std::move(other.values_)),
      pendingFrom_(std::exchange(other.pendingFrom_, kNoPending)),
      document_(std::exchange(other.document_, nullptr)) {
    other.values_.clear();
}

FieldMap& FieldMap::operator=(const FieldMap& other) {
    if (this != &other) {
        FieldMap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FieldMap& FieldMap::operator=(FieldMap&& other) noexcept {
    if (this != &other) {
        FieldMap old(std::move(*this));
        names_ = std::exchange(other.names_, nullptr);
        values_ = std::move(other.values_);
        other.values_.clear();
        pendingFrom_ = std::exchange(other.pendingFrom_, kNoPending);
        document_ = std::exchange(other.document_, nullptr);
    }
    return *this;
}

FieldMap::~FieldMap() {
    release();
}

void FieldMap::storingCounted() {
    if (values_.lent()) {
        DocumentArena::setHoldsAll(values_.data(), false);
    }
}

void FieldMap::release() noexcept {
    if (!names_ && values_.capacity() == 0 && !document_) {
        return;  // nothing held (a new or moved-from map)
    }
    // A reply's record whose values its reply holds, every one, reads none of them, nor their
    // array (which it lent from the reply).
    const bool holdsAll = values_.lent() && DocumentArena::holdsAll(values_.data());
    // Releasing a value reads its count; the values of a large reply are mostly out of the
    // cache by the time it is dropped, so fetch them all before releasing the first. The values
    // the document holds are not read at all (the array's own address is fetched instead: no
    // branch to mispredict on entries of either kind).
    FieldValue** v = values_.data();
    const std::size_t n = holdsAll ? 0 : values_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto entry = reinterpret_cast<std::uintptr_t>(v[i]);
        const std::uintptr_t keep = (entry & 1) - 1;  // all ones unless held
        __builtin_prefetch(reinterpret_cast<const void*>(
                               (entry & keep) | (reinterpret_cast<std::uintptr_t>(v) & ~keep)),
                           1);
    }
    // Detached first, so that a value's destruction sees a consistent (empty) map.
    Values values;
    values.swap(values_);
    Names* names = std::exchange(names_, nullptr);
    DocumentArena* document = std::exchange(document_, nullptr);
    pendingFrom_ = kNoPending;
    if (!holdsAll) {
        for (FieldValue* value : values) {
            releaseValue(value);
        }
    }
    if (names) {
        names->release();
    }
    if (document) {
        document->release();
    }
}

int32_t FieldMap::count() const {
    settle();
    return static_cast<int32_t>(values_.size());
}

std::size_t FieldMap::find(const std::string& name) const {
    settle();
    if (!names_) {
        return kNotFound;
    }
    const std::vector<std::string>& list = names_->list;
    auto it = std::lower_bound(list.begin(), list.end(), name);
    return it != list.end() && *it == name ? static_cast<std::size_t>(it - list.begin())
                                           : kNotFound;
}

std::vector<std::string> FieldMap::names() const {
    settle();
    return names_ ? names_->list : std::vector<std::string>();
}

std::vector<RecordData::Field> FieldMap::fields(const RecordData& owner) const {
    std::vector<RecordData::Field> result;
    readFields(owner, result);
    return result;
}

void FieldMap::readFields(const RecordData& owner, std::vector<RecordData::Field>& into) const {
    settle();
    const std::size_t count = values_.size();
    into.resize(count);
    if (count == 0) {
        return;
    }
    const std::string* names = names_->list.data();
    RecordData::Field* field = into.data();
    for (std::size_t i = 0; i < count; ++i) {
        field[i] = RecordData::Field{&owner, &names[i], valueOf(values_[i])};
    }
}

RefCountedPtr<FieldValue> FieldMap::get(const std::string& name) const {
    const std::size_t i = find(name);
    return i != kNotFound ? RefCountedPtr<FieldValue>(valueOf(values_[i]))
                          : RefCountedPtr<FieldValue>();
}

std::vector<std::string>& FieldMap::ownNames() {
    if (!names_) {
        names_ = new Names();
    } else if (names_->shared()) {
        auto copy = std::make_unique<Names>(names_->list);
        names_->release();  // another holder keeps it
        names_ = copy.release();
    }
    return names_->list;
}

void FieldMap::append(std::string&& name, FieldValue* value) {
    std::vector<std::string>& list = ownNames();
    values_.push_back(value);
    try {
        list.push_back(std::move(name));
    } catch (...) {
        values_.pop_back();
        throw;
    }
    if (value) {
        value->addRef();
    }
}

void FieldMap::set(const std::string& name, FieldValue* value) {
    storingCounted();
    // Fields usually arrive in ascending order (our own writers, sorted sources): try the end
    // first. The name is copied before the table changes: it may be a name of this very map.
    if (pendingFrom_ != kNoPending) {
        wait(name, value);  // behind the others that wait
    } else if (values_.empty() || nameBefore(names_->list.back(), name)) {
        append(std::string(name), value);
    } else {
        place(name, value);
    }
}

void FieldMap::take(Entry&& entry) {
    storingCounted();
    if (pendingFrom_ == kNoPending &&
        (values_.empty() || nameBefore(names_->list.back(), entry.first))) {
        append(std::move(entry.first), entry.second.get());
    } else {
        place(entry.first, entry.second.get());
    }
    entry.second = nullptr;
}

void FieldMap::place(std::string_view name, FieldValue* value) {
    if (pendingFrom_ == kNoPending) {
        const std::vector<std::string>& list = names_->list;
        auto it = std::lower_bound(list.begin(), list.end(), name);
        if (it != list.end() && *it == name) {
            // A new value for a name: the names stay as they are.
            FieldValue*& slot = values_[static_cast<std::size_t>(it - list.begin())];
            if (value) {
                value->addRef();
            }
            releaseValue(std::exchange(slot, value));
            return;
        }
    }
    // A new name inside the sorted range, or others wait already: this one waits (behind them,
    // so that the order of sets decides between equal names) for the next read.
    wait(name, value);
}

void FieldMap::wait(std::string_view name, FieldValue* value) {
    // The waiting bytes are copied from `name` before anything of this map that it may stand in
    // changes: a shared table that ownNames lets go is still held by another map.
    if (!names_ || names_->shared()) {
        ownNames();
    }
    values_.push_back(value);
    try {
        names_->addPending(name);
    } catch (...) {
        values_.pop_back();
        throw;
    }
    if (value) {
        value->addRef();
    }
    if (pendingFrom_ == kNoPending) {
        pendingFrom_ = values_.size() - 1;
    }
}

void FieldMap::settle() const {
    if (pendingFrom_ == kNoPending) {
        return;
    }
    // Names wait only in a map's own table (see the copy constructor).
    Names& table = *names_;
    std::vector<std::string>& names = table.list;
    const std::size_t sortedCount = pendingFrom_;
    const std::size_t pendingCount = table.pendingCount();
    if (pendingCount == 1) {
        // One name set between reads (always a new one: place replaces a stored name's value):
        // made a string in its place.
        const std::string_view name = table.pendingName(0);
        const auto it = std::lower_bound(names.begin(), names.end(), name);
        const auto at = it - names.begin();
        names.emplace(it, name);  // nothing changes if this throws
        std::rotate(values_.begin() + at, values_.end() - 1, values_.end());
        table.clearPending();
        pendingFrom_ = kNoPending;
        return;
    }
    // Eight zero bytes after the last waiting name: every waiting name's first eight bytes are
    // then read at once.
    table.pendingBytes.append(8, '\0');
    const char* const bytes = table.pendingBytes.data();
    const std::size_t* const ends = table.pendingEnds.data();
    const auto beginOf = [ends](std::size_t k) { return k ? ends[k - 1] : std::size_t{0}; };
    std::vector<uint32_t> order;
    std::vector<name_order::Key> keys;
    std::vector<name_order::Key> scratch;
    name_order::stableOrderBy(
        order, pendingCount, [&table](uint32_t k) { return table.pendingName(k); },
        [bytes, ends, &beginOf](uint32_t k) {
            const std::size_t begin = beginOf(k);
            return name_order::prefixOfPadded(bytes + begin, ends[k] - begin);
        },
        keys, scratch);
    const std::size_t total = values_.size();
    std::vector<std::string> mergedNames;
    Values mergedValues;
    std::vector<FieldValue*> replaced;  // released once the map is whole again
    // Where each stored name went, to put it back if making a waiting name's string throws.
    constexpr uint32_t kDropped = static_cast<uint32_t>(-1);
    std::vector<uint32_t> movedTo(sortedCount, kDropped);
    mergedNames.reserve(total);
    mergedValues.reserve(total);
    replaced.reserve(pendingCount);
    std::size_t sorted = 0;
    // The first eight bytes of names[sorted], the next stored name to merge.
    uint64_t sortedPrefix = sortedCount != 0 ? name_order::prefixOf(names[0]) : 0;
    const auto takeStored = [&] {
        movedTo[sorted] = static_cast<uint32_t>(mergedNames.size());
        mergedNames.push_back(std::move(names[sorted]));
        mergedValues.push_back(values_[sorted++]);
        sortedPrefix = sorted != sortedCount ? name_order::prefixOf(names[sorted]) : 0;
    };
    // The waiting fields are gathered in name order, from places all over the arrays: fetching
    // the ones a few steps ahead keeps several of those reads in flight instead of one at a time.
    constexpr std::size_t kAhead = 16;
    try {
        for (std::size_t p = 0; p < pendingCount; ++p) {
            if (p + kAhead < pendingCount) {
                const std::size_t ahead = order[p + kAhead];
                __builtin_prefetch(bytes + beginOf(ahead));
                __builtin_prefetch(&values_[sortedCount + ahead]);
            }
            const std::size_t k = order[p];
            const std::string_view name = table.pendingName(k);
            const uint64_t prefix = keys[p].prefix;
            // The stored names before this one, and the one it replaces. The names' first eight
            // bytes settle most comparisons without reading the names; a stored name whose first
            // eight bytes are above this one's is not reached.
            while (sorted != sortedCount &&
                   (sortedPrefix < prefix || (sortedPrefix == prefix && names[sorted] < name))) {
                takeStored();
            }
            if (sorted != sortedCount && sortedPrefix == prefix && names[sorted] == name) {
                replaced.push_back(values_[sorted++]);
                sortedPrefix = sorted != sortedCount ? name_order::prefixOf(names[sorted]) : 0;
            }
            if (p + 1 != pendingCount && keys[p + 1].prefix == prefix &&
                table.pendingName(order[p + 1]) == name) {
                replaced.push_back(values_[sortedCount + k]);  // set again afterwards
                continue;
            }
            mergedNames.emplace_back(name);
            mergedValues.push_back(values_[sortedCount + k]);
        }
    } catch (...) {
        for (std::size_t i = 0; i < sorted; ++i) {
            if (movedTo[i] != kDropped) {
                names[i] = std::move(mergedNames[movedTo[i]]);
            }
        }
        table.pendingBytes.resize(table.pendingBytes.size() - 8);
        throw;
    }
    while (sorted != sortedCount) {
        takeStored();
    }
    names.swap(mergedNames);
    values_.swap(mergedValues);
    table.clearPending();
    pendingFrom_ = kNoPending;
    for (FieldValue* value : replaced) {
        releaseValue(value);
    }
}

void FieldMap::remove(const std::string& name) {
    const std::size_t i = find(name);
    if (i == kNotFound) {
        return;
    }
    std::vector<std::string>& list = ownNames();
    // Detach the value before releasing it, so its destruction sees a consistent map.
    FieldValue* released = values_[i];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
    releaseValue(released);
}

void FieldMap::clear() {
    release();
}

void FieldMap::reserve(std::size_t count) {
    ownNames().reserve(count);
    values_.reserve(count);
}

void FieldMap::assignFrom(const RecordData& source) {
    std::vector<Entry> entries;
    const std::vector<std::string> names = source.getFieldNames();
    entries.reserve(names.size());
    for (const std::string& name : names) {
        entries.emplace_back(name, source.getFieldValue(name));
    }
    // Another record class need not keep its names sorted.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    auto table = std::make_unique<Names>();
    Values values;
    table->list.reserve(entries.size());
    values.reserve(entries.size());
    for (Entry& e : entries) {
        table->list.push_back(std::move(e.first));
        values.push_back(e.second.release());
    }
    FieldMap old(std::move(*this));
    names_ = table.release();
    values_.swap(values);
}

FieldValue** FieldMap::adopt(Names* names, FieldValue** lent) {
    FieldMap old(std::move(*this));
    values_.assign(names->list.size(), nullptr, lent);
    names->retain();
    names_ = names;
    return values_.data();
}

FieldValue** FieldMap::adoptHeld(Names* names, FieldValue** lent) {
    values_.resizeUnset(names->list.size(), lent);
    names_ = names;
    return values_.data();
}

FieldValue** FieldMap::adoptNamesOf(const FieldMap& model) {
    model.settle();
    if (!model.names_) {
        clear();
        return values_.data();
    }
    return adopt(model.names_);
}

}  // namespace kxl
