#pragma once

#include <string>
#include <vector>

#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class FieldDef;

// The data types of the gateway's message definitions: simple types, list types, record types
// and message types. Definitions are built once by the definition loader and only read after.
class DataTypeDef : public RefCounted {
public:
    virtual const std::string& getName() const = 0;
    // Japanese display name.
    virtual const std::string& getNameJa() const = 0;
    virtual const std::string& getDescription() const = 0;
    virtual bool isSimpleType() const = 0;
    virtual bool isRecordType() const = 0;
    virtual bool isListType() const = 0;
};

class SimpleTypeDef : public DataTypeDef {
public:
    virtual bool isDerivedType() const = 0;

    // The four predefined simple types: process-wide objects, built on first use and never freed.
    static SimpleTypeDef* STRING_TYPE();
    static SimpleTypeDef* INTEGER_TYPE();
    static SimpleTypeDef* DECIMAL_TYPE();
    static SimpleTypeDef* BOOLEAN_TYPE();
};

class ListTypeDef : public DataTypeDef {
public:
    // The element's type; null until the loader sets it.
    virtual DataTypeDef* getElementTypeDef() const = 0;
    virtual const std::string& getElementTypeName() const = 0;
    // Width of the element-count field in the fixed-width representation.
    virtual unsigned getLengthOfCount() const = 0;
    virtual const std::string& getElementFieldName() const = 0;
};

class RecordTypeDef : public DataTypeDef {
public:
    // The fields in declaration order, which is their wire order.
    virtual const std::vector<FieldDef*>& getFieldDefList() const = 0;
    // The field of that name, or null.
    virtual FieldDef* getFieldDef(const std::string& name) const = 0;
    virtual unsigned getFieldCount() const = 0;
    virtual const std::string& getKind() const = 0;
};

class MessageTypeDef : public RecordTypeDef {
public:
    // The message type id that messages of this definition carry in their header.
    virtual const std::string& getMessageTypeId() const = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
