/*
 * Holds a list as a vector of counted references, next to the name of its element type. Reading
 * outside the list gives null, while setting, removing or inserting at a bad index throws
 * std::out_of_range before anything changes. Copies take over references to the elements and do
 * not clone them.
 */
#include "tradeagent-api/ListDataImpl.h"

#include <stdexcept>

namespace kxl {

namespace {

// For example, setting index 5 in a list of 3 reports "ListDataImpl::setElement: index 5 is
// outside a list of 3 elements".
[[noreturn]] void throwBadIndex(const char* operation, int32_t index, std::size_t count) {
    throw std::out_of_range(std::string("ListDataImpl::") + operation + ": index " +
                            std::to_string(index) + " is outside a list of " +
                            std::to_string(count) + " elements");
}

}  // namespace

ListDataImpl::ListDataImpl(std::size_t count, const std::string& elementTypeName)
    : elementTypeName_(elementTypeName) {
    // Only room is made: the list starts empty, so setElement(0) throws until an element has been
    // added.
    elements_.reserve(count);
}

ListDataImpl::~ListDataImpl() {
    // Releasing an element reads its count; fetch a few ahead (see FieldMap).
    constexpr std::size_t kAhead = 16;
    const std::size_t n = elements_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            // A record of a reply is followed in the reply's memory by the array of its values,
            // which its release reads next: fetch those lines too.
            const char* ahead = reinterpret_cast<const char*>(elements_[i + kAhead].get());
            // The 1 asks for the line ready for writing, since a release changes the count in it.
            // A prefetch is a hint that does not fault, so a null element does no harm here.
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
            __builtin_prefetch(ahead + 192);
            __builtin_prefetch(ahead + 256);
        }
        elements_[i] = nullptr;
    }
}

ListDataImpl::ListDataImpl(const ListData& other) {
    assignFrom(other);
}

ListDataImpl& ListDataImpl::operator=(const ListDataImpl& other) {
    if (this != &other) {
        elementTypeName_ = other.elementTypeName_;
        elements_ = other.elements_;
    }
    return *this;
}

ListDataImpl& ListDataImpl::operator=(const ListData& other) {
    if (this != &other) {
        assignFrom(other);
    }
    return *this;
}

void ListDataImpl::assignFrom(const ListData& other) {
    // The new list is built aside and swapped in last: if collecting the elements throws, this
    // list is unchanged. The old elements are released as the local vector goes, when the new ones
    // are already in place.
    std::vector<RefCountedPtr<FieldValue>> elements;
    const int32_t count = other.getCount();
    elements.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        elements.push_back(other.getElement(i));
    }
    elementTypeName_ = other.getElementTypeName();
    elements_.swap(elements);
}

RefCountedPtr<FieldValue> ListDataImpl::getElement(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= elements_.size()) {
        return nullptr;
    }
    return elements_[static_cast<std::size_t>(index)];
}

void ListDataImpl::setElement(int32_t index, FieldValue* value) {
    if (index < 0 || static_cast<std::size_t>(index) >= elements_.size()) {
        throwBadIndex("setElement", index, elements_.size());
    }
    elements_[static_cast<std::size_t>(index)] = value;
}

void ListDataImpl::removeElement(int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= elements_.size()) {
        throwBadIndex("removeElement", index, elements_.size());
    }
    auto it = elements_.begin() + index;
    // Held until the function ends, so the element is released only after the vector has closed
    // the gap.
    RefCountedPtr<FieldValue> removed = std::move(*it);
    elements_.erase(it);
}

void ListDataImpl::takeElements(FieldValue* const* values, std::size_t count) {
    // Making room comes first: if it throws, none of the values has been adopted yet.
    elements_.reserve(elements_.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        elements_.push_back(RefCountedPtr<FieldValue>::adopt(values[i]));
    }
}

void ListDataImpl::insertElementAt(int32_t index, FieldValue* value) {
    // An index equal to the size is accepted and appends: a list of 3 takes 0 to 3 here, but
    // setElement only 0 to 2.
    if (index < 0 || static_cast<std::size_t>(index) > elements_.size()) {
        throwBadIndex("insertElementAt", index, elements_.size());
    }
    elements_.insert(elements_.begin() + index, RefCountedPtr<FieldValue>(value));
}

}  // namespace kxl
