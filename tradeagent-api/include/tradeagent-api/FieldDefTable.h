#pragma once

#include <map>
#include <string>
#include <vector>

#include "tradeagent-api/FieldDef.h"
#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The fields of a record or message type: a list in order of addition (the wire order) and a
// map by name that owns one counted reference to each field.
class FieldDefTable {
public:
    // Appends the field. A field whose name is already present is not added: this throws a
    // kxl::ErrorInfo (code ERR_UnexpectedError, message "duplicated field definition: " and the
    // new field's qualified name); the caller keeps its reference to the rejected field.
    void add(FieldDef* field);
    FieldDef* find(const std::string& name) const;
    const std::vector<FieldDef*>& list() const { return list_; }
    unsigned count() const { return static_cast<unsigned>(list_.size()); }

private:
    std::vector<FieldDef*> list_;
    std::map<std::string, RefCountedPtr<FieldDef>> map_;
};

}  // namespace kxl

#pragma GCC visibility pop
