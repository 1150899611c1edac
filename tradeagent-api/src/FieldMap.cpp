#include "tradeagent-api/FieldMap.h"

#include <algorithm>

namespace kxl {

namespace {

struct NameLess {
    bool operator()(const FieldMap::Entry& e, const std::string& name) const {
        return e.first < name;
    }
};

// a < b in byte order; names mostly differ in their first byte, which settles it without a
// call.
bool nameBefore(const std::string& a, const std::string& b) {
    if (!a.empty() && !b.empty() && a[0] != b[0]) {
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    }
    return a < b;
}

}  // namespace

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

const FieldMap::Entry* FieldMap::find(const std::string& name) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name, NameLess{});
    return it != entries_.end() && it->first == name ? &*it : nullptr;
}

std::vector<std::string> FieldMap::names() const {
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const Entry& e : entries_) {
        result.push_back(e.first);
    }
    return result;
}

std::vector<RecordData::Field> FieldMap::fields(const RecordData& owner) const {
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
    if (entries_.empty() || entries_.back().first < name) {
        entries_.emplace_back(name, RefCountedPtr<FieldValue>(value));
        return;
    }
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name, NameLess{});
    if (it != entries_.end() && it->first == name) {
        // Take the new reference before the old one goes.
        it->second = value;
        return;
    }
    // Build the entry first: `name` may refer to a name stored in this very map.
    Entry entry(name, RefCountedPtr<FieldValue>(value));
    entries_.insert(it, std::move(entry));
}

void FieldMap::take(Entry&& entry) {
    if (entries_.empty() || nameBefore(entries_.back().first, entry.first)) {
        entries_.push_back(std::move(entry));
        return;
    }
    set(entry.first, entry.second.get());
}

void FieldMap::remove(const std::string& name) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name, NameLess{});
    if (it != entries_.end() && it->first == name) {
        // Detach the value before releasing it, so its destruction sees a consistent map.
        RefCountedPtr<FieldValue> released = std::move(it->second);
        entries_.erase(it);
    }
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
}

}  // namespace kxl
