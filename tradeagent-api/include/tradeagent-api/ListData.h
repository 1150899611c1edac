#pragma once

#include <string>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// An ordered list of values (null elements allowed). The element type name is informational:
// the definition's element name for gateway lists, the member name for JSON arrays.
// Elements are shared, never copied. An index outside the list makes getElement return null
// and the changing operations throw std::out_of_range.
class ListData : public FieldValue {
public:
    virtual const std::string& getElementTypeName() const = 0;
    virtual void setElementTypeName(const std::string& name) = 0;
    virtual int32_t getCount() const = 0;
    virtual RefCountedPtr<FieldValue> getElement(int32_t index) const = 0;
    virtual void setElement(int32_t index, FieldValue* value) = 0;
    // Removes the element; later elements move up by one.
    virtual void removeElement(int32_t index) = 0;
    virtual void removeAllElements() = 0;
    virtual void addElement(FieldValue* value) = 0;
    // Inserts before the element at `index`; an index equal to getCount appends.
    virtual void insertElementAt(int32_t index, FieldValue* value) = 0;

    FieldTypeEnum getFieldType() const override { return FIELD_LIST; }
    int32_t intValue() const override;
    int32_t longValue() const override;
    int64_t longlongValue() const override;
    double doubleValue() const override;
    const std::string& asString() const override;
    const ListData& asList() const override { return *this; }
    ListData& asList() override { return *this; }
    const RecordData& asRecord() const override;
    RecordData& asRecord() override;
    const RawData& asRawData() const override;
    RawData& asRawData() override;
    std::string toString() const override { return std::string(); }
};

}  // namespace kxl

#pragma GCC visibility pop
