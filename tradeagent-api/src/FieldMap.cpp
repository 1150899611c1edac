#include "tradeagent-api/FieldMap.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "FieldNames.h"
#include "NameOrder.h"

namespace kxl {

namespace {

using name_order::nameBefore;

void releaseValue(FieldValue* value) {
    if (value) {
        value->removeRef();
    }
}

}  // namespace

FieldMap::FieldMap(const FieldMap& other) {
    other.settle();
    values_ = other.values_;
    for (FieldValue* v : values_) {
        if (v) {
            v->addRef();
        }
    }
    names_ = other.names_;
    if (names_) {
        names_->retain();
    }
}

FieldMap::FieldMap(FieldMap&& other) noexcept
    : names_(std::exchange(other.names_, nullptr)),
      values_(std::move(other.values_)),
      pendingFrom_(std::exchange(other.pendingFrom_, kNoPending)) {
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
    }
    return *this;
}

FieldMap::~FieldMap() {
    release();
}

void FieldMap::release() noexcept {
    // Releasing a value reads its count; the values of a large reply are mostly out of the
    // cache by the time it is dropped, so fetch them all before releasing the first.
    FieldValue** v = values_.data();
    const std::size_t n = values_.size();
    for (std::size_t i = 0; i < n; ++i) {
        __builtin_prefetch(v[i], 1);
    }
    // Detached first, so that a value's destruction sees a consistent (empty) map.
    Values values;
    values.swap(values_);
    Names* names = std::exchange(names_, nullptr);
    pendingFrom_ = kNoPending;
    for (FieldValue* value : values) {
        releaseValue(value);
    }
    if (names) {
        names->release();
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
    settle();
    std::vector<RecordData::Field> result;
    result.reserve(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        result.push_back(RecordData::Field{&owner, &names_->list[i], values_[i]});
    }
    return result;
}

RefCountedPtr<FieldValue> FieldMap::get(const std::string& name) const {
    const std::size_t i = find(name);
    return i != kNotFound ? RefCountedPtr<FieldValue>(values_[i]) : RefCountedPtr<FieldValue>();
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
    // Fields usually arrive in ascending order (our own writers, sorted sources): try the end
    // first. The name is copied before the table changes: it may be a name of this very map.
    if (pendingFrom_ == kNoPending && (values_.empty() || nameBefore(names_->list.back(), name))) {
        append(std::string(name), value);
        return;
    }
    place(std::string(name), value);
}

void FieldMap::take(Entry&& entry) {
    if (pendingFrom_ == kNoPending &&
        (values_.empty() || nameBefore(names_->list.back(), entry.first))) {
        append(std::move(entry.first), entry.second.get());
    } else {
        place(std::move(entry.first), entry.second.get());
    }
    entry.second = nullptr;
}

void FieldMap::place(std::string&& name, FieldValue* value) {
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
        // A new name inside the sorted range: it waits for the next read.
        append(std::move(name), value);
        pendingFrom_ = values_.size() - 1;
        return;
    }
    // Others wait already: this one waits behind them, so that the order of sets decides
    // between equal names.
    append(std::move(name), value);
}

void FieldMap::settle() const {
    if (pendingFrom_ == kNoPending) {
        return;
    }
    // Names wait only in a map's own table (see the copy constructor).
    std::vector<std::string>& names = names_->list;
    const std::size_t total = values_.size();
    if (pendingFrom_ + 1 == total) {
        // One name set between reads (always a new one): rotated into place, without a second
        // array.
        const auto sortedEnd = names.begin() + static_cast<std::ptrdiff_t>(pendingFrom_);
        auto it = std::lower_bound(names.begin(), sortedEnd, names.back());
        const auto at = it - names.begin();
        std::rotate(it, names.end() - 1, names.end());
        std::rotate(values_.begin() + at, values_.end() - 1, values_.end());
        pendingFrom_ = kNoPending;
        return;
    }
    // Equal names keep the order they were set in; the last of them is the one kept. When at
    // least as many names wait as stand sorted, the whole table is ordered afresh: the sorted
    // part is then only the first few names set, and merging with it costs more per name than
    // sorting it with the others.
    const std::size_t from = pendingFrom_ <= total - pendingFrom_ ? 0 : pendingFrom_;
    const std::string* const pendingNames = names.data() + from;
    const std::size_t pendingCount = total - from;
    std::vector<uint32_t> order;
    std::vector<name_order::Key> keys;
    std::vector<name_order::Key> scratch;
    name_order::stableOrder(
        order, pendingCount,
        [pendingNames](uint32_t i) -> const std::string& { return pendingNames[i]; }, keys,
        scratch);
    std::vector<std::string> mergedNames;
    Values mergedValues;
    std::vector<FieldValue*> replaced;  // released once the map is whole again
    mergedNames.reserve(total);
    mergedValues.reserve(total);
    replaced.reserve(pendingCount);
    constexpr std::size_t kAhead = 16;
    if (from == 0) {
        // Every name in one order: gathered into arrays made at their size.
        mergedNames.resize(total);
        mergedValues.resize(total);
        std::size_t kept = 0;
        for (std::size_t p = 0; p < total; ++p) {
            if (p + kAhead < total) {
                __builtin_prefetch(&names[order[p + kAhead]], 1);
                __builtin_prefetch(&values_[order[p + kAhead]]);
            }
            const std::size_t at = order[p];
            if (p + 1 != total && keys[p + 1].prefix == keys[p].prefix &&
                names[order[p + 1]] == names[at]) {
                replaced.push_back(values_[at]);  // set again afterwards
                continue;
            }
            mergedNames[kept] = std::move(names[at]);
            mergedValues[kept++] = values_[at];
        }
        mergedNames.resize(kept);
        mergedValues.resize(kept);
    }
    std::size_t sorted = 0;
    const std::size_t sortedLimit = from;
    // The first eight bytes of names[sorted], the next stored name to merge.
    uint64_t sortedPrefix = sortedLimit != 0 ? name_order::prefixOf(names[0]) : 0;
    // The fields are gathered in name order, from places all over the arrays: fetching the
    // ones a few steps ahead keeps several of those reads in flight instead of one at a time.
    for (std::size_t p = 0; p < pendingCount && from != 0; ++p) {
        if (p + kAhead < pendingCount) {
            const std::size_t ahead = from + order[p + kAhead];
            __builtin_prefetch(&names[ahead], 1);
            __builtin_prefetch(&values_[ahead]);
        }
        const std::size_t later = from + order[p];
        const uint64_t prefix = keys[p].prefix;
        // The stored names before this one, and the one it replaces. The names' first eight
        // bytes settle most comparisons without reading the names; a stored name whose first
        // eight bytes are above this one's is not reached.
        if (sorted != sortedLimit && sortedPrefix <= prefix) {
            while (sorted != sortedLimit) {
                if (sortedPrefix > prefix ||
                    (sortedPrefix == prefix && !(names[sorted] < names[later]))) {
                    break;
                }
                mergedNames.push_back(std::move(names[sorted]));
                mergedValues.push_back(values_[sorted++]);
                sortedPrefix = sorted != sortedLimit ? name_order::prefixOf(names[sorted]) : 0;
            }
            if (sorted != sortedLimit && sortedPrefix == prefix && names[sorted] == names[later]) {
                replaced.push_back(values_[sorted++]);
                sortedPrefix = sorted != sortedLimit ? name_order::prefixOf(names[sorted]) : 0;
            }
        }
        if (p + 1 != pendingCount && keys[p + 1].prefix == prefix &&
            names[from + order[p + 1]] == names[later]) {
            replaced.push_back(values_[later]);  // set again afterwards
            continue;
        }
        mergedNames.push_back(std::move(names[later]));
        mergedValues.push_back(values_[later]);
    }
    while (sorted != sortedLimit) {
        mergedNames.push_back(std::move(names[sorted]));
        mergedValues.push_back(values_[sorted++]);
    }
    names.swap(mergedNames);
    values_.swap(mergedValues);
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

FieldValue** FieldMap::adopt(Names* names) {
    FieldMap old(std::move(*this));
    values_.assign(names->list.size(), nullptr);
    names->retain();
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
