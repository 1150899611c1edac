#include "tradeagent-api/FieldMap.h"

#include <algorithm>
#include <utility>

#include "NameOrder.h"

namespace kxl {

namespace {

struct NameLess {
    bool operator()(const FieldMap::Entry& e, const std::string& name) const {
        return e.first < name;
    }
};

}  // namespace

FieldMap::FieldMap(FieldMap&& other) noexcept
    : entries_(std::move(other.entries_)),
      pendingFrom_(std::exchange(other.pendingFrom_, kNoPending)) {
    other.entries_.clear();
}

FieldMap& FieldMap::operator=(FieldMap&& other) noexcept {
    if (this != &other) {
        entries_ = std::move(other.entries_);
        pendingFrom_ = std::exchange(other.pendingFrom_, kNoPending);
        other.entries_.clear();
    }
    return *this;
}

FieldMap::~FieldMap() {
    // Releasing a value reads its count; the values of a large reply are mostly out of the
    // cache by the time it is dropped, so fetch them all before releasing the first.
    Entry* e = entries_.data();
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        __builtin_prefetch(e[i].second.get(), 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        e[i].second = nullptr;
    }
}

int32_t FieldMap::count() const {
    settle();
    return static_cast<int32_t>(entries_.size());
}

const std::vector<FieldMap::Entry>& FieldMap::entries() const {
    settle();
    return entries_;
}

const FieldMap::Entry* FieldMap::find(const std::string& name) const {
    settle();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name, NameLess{});
    return it != entries_.end() && it->first == name ? &*it : nullptr;
}

std::vector<std::string> FieldMap::names() const {
    settle();
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const Entry& e : entries_) {
        result.push_back(e.first);
    }
    return result;
}

std::vector<RecordData::Field> FieldMap::fields(const RecordData& owner) const {
    settle();
    std::vector<RecordData::Field> result;
    result.reserve(entries_.size());
    for (const Entry& e : entries_) {
        result.push_back(RecordData::Field{&owner, &e.first, e.second.get()});
    }
    return result;
}

RefCountedPtr<FieldValue> FieldMap::get(const std::string& name) const {
    const Entry* e = find(name);
    return e ? e->second : RefCountedPtr<FieldValue>();
}

void FieldMap::set(const std::string& name, FieldValue* value) {
    // Fields usually arrive in ascending order (our own writers, sorted sources): try the end
    // first.
    if (pendingFrom_ == kNoPending && (entries_.empty() || entries_.back().first < name)) {
        entries_.emplace_back(name, RefCountedPtr<FieldValue>(value));
        return;
    }
    // Build the entry first: `name` may refer to a name stored in this very map.
    place(Entry(name, RefCountedPtr<FieldValue>(value)));
}

void FieldMap::place(Entry&& entry) {
    if (pendingFrom_ == kNoPending) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), entry.first, NameLess{});
        if (it != entries_.end() && it->first == entry.first) {
            it->second = std::move(entry.second);
            return;
        }
        // A new name inside the sorted range: it waits for the next read.
        entries_.push_back(std::move(entry));
        pendingFrom_ = entries_.size() - 1;
        return;
    }
    // Others wait already: this one waits behind them, so that the order of sets decides
    // between equal names.
    entries_.push_back(std::move(entry));
}

void FieldMap::settle() const {
    if (pendingFrom_ == kNoPending) {
        return;
    }
    const auto sortedEnd = entries_.begin() + static_cast<std::ptrdiff_t>(pendingFrom_);
    if (pendingFrom_ + 1 == entries_.size()) {
        // One name set between reads (always a new one): rotated into place, without a second
        // array.
        auto it = std::lower_bound(entries_.begin(), sortedEnd, entries_.back().first, NameLess{});
        std::rotate(it, entries_.end() - 1, entries_.end());
        pendingFrom_ = kNoPending;
        return;
    }
    // Equal names keep the order they were set in; the last of them is the one kept.
    Entry* const pending = entries_.data() + pendingFrom_;
    const std::size_t pendingCount = entries_.size() - pendingFrom_;
    std::vector<uint32_t> order;
    std::vector<name_order::Key> keys;
    std::vector<name_order::Key> scratch;
    name_order::stableOrder(
        order, pendingCount,
        [pending](uint32_t i) -> const std::string& { return pending[i].first; }, keys, scratch);
    std::vector<Entry> merged;
    merged.reserve(entries_.size());
    Entry* sorted = entries_.data();
    Entry* const sortedLimit = pending;
    for (std::size_t p = 0; p < pendingCount; ++p) {
        Entry* later = pending + order[p];
        const uint64_t prefix = keys[p].prefix;
        if (p + 1 != pendingCount && keys[p + 1].prefix == prefix &&
            pending[order[p + 1]].first == later->first) {
            continue;  // set again afterwards
        }
        // The names' first eight bytes settle most comparisons without reading the names.
        while (sorted != sortedLimit) {
            const uint64_t sortedPrefix = name_order::prefixOf(sorted->first);
            if (sortedPrefix > prefix ||
                (sortedPrefix == prefix && !nameBefore(sorted->first, later->first))) {
                break;
            }
            merged.push_back(std::move(*sorted++));
        }
        if (sorted != sortedLimit && sorted->first == later->first) {
            ++sorted;  // replaced; released with the old array
        }
        merged.push_back(std::move(*later));
    }
    while (sorted != sortedLimit) {
        merged.push_back(std::move(*sorted++));
    }
    entries_.swap(merged);
    pendingFrom_ = kNoPending;
}

void FieldMap::remove(const std::string& name) {
    settle();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name, NameLess{});
    if (it != entries_.end() && it->first == name) {
        // Detach the value before releasing it, so its destruction sees a consistent map.
        RefCountedPtr<FieldValue> released = std::move(it->second);
        entries_.erase(it);
    }
}

void FieldMap::clear() {
    entries_.clear();
    pendingFrom_ = kNoPending;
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
    entries_.swap(entries);
    pendingFrom_ = kNoPending;
}

}  // namespace kxl
