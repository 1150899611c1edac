#pragma once

#include <string>

#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class DataTypeDef;
class RecordTypeDef;

// One field of a record or message type, or (as a list-element field) one element of a list
// field.
class FieldDef : public RefCounted {
public:
    // The record type that contains the field, or null.
    virtual RecordTypeDef* getEnclosingRecordType() const = 0;
    virtual const std::string& getName() const = 0;
    virtual const std::string& getNameJa() const = 0;
    // "record.field" when the field has an enclosing record type, otherwise the name alone.
    virtual std::string getQualifiedName() const = 0;
    virtual const std::string& getDescription() const = 0;
    // The field's type, or null when not yet resolved.
    virtual DataTypeDef* getType() const = 0;
    virtual const std::string& getTypeName() const = 0;
    virtual int getMaxSize() const = 0;
};

// Describes element n of a list field; its name is "[n]".
class ListElementFieldDef : public FieldDef {
public:
    virtual unsigned getIndex() const = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
