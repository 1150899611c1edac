#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tradeagent-api/ListData.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The list implementation: a vector of counted references and the element type name.
class ListDataImpl : public ListData {
public:
    explicit ListDataImpl(const std::string& elementTypeName = std::string())
        : elementTypeName_(elementTypeName) {}
    // An empty list with room for `count` elements.
    ListDataImpl(std::size_t count, const std::string& elementTypeName);
    ListDataImpl(const ListDataImpl& other) = default;
    ~ListDataImpl() override;
    explicit ListDataImpl(const ListData& other);
    ListDataImpl& operator=(const ListDataImpl& other);
    ListDataImpl& operator=(const ListData& other);

    const std::string& getElementTypeName() const override { return elementTypeName_; }
    void setElementTypeName(const std::string& name) override { elementTypeName_ = name; }
    int32_t getCount() const override { return static_cast<int32_t>(elements_.size()); }
    RefCountedPtr<FieldValue> getElement(int32_t index) const override;
    void setElement(int32_t index, FieldValue* value) override;
    void removeElement(int32_t index) override;
    void removeAllElements() override { elements_.clear(); }
    void addElement(FieldValue* value) override { elements_.emplace_back(value); }
    void insertElementAt(int32_t index, FieldValue* value) override;
    // Appends `count` values (null allowed), taking over the counted reference to each that the
    // caller holds (a reader that collected them). Throws std::bad_alloc before taking any.
    void takeElements(FieldValue* const* values, std::size_t count);

private:
    void assignFrom(const ListData& other);

    std::vector<RefCountedPtr<FieldValue>> elements_;
    std::string elementTypeName_;
};

}  // namespace kxl

#pragma GCC visibility pop
