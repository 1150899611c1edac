#pragma once
// Reads the text fields of one reply row into record members in a single pass.
//
// A row is a record whose fields are kept in ascending name order; the columns a record type
// reads are a table sorted the same way, so one merge walk finds every column without a lookup
// per field. The text rule is GetStringValue's: a text or number field gives its text, a field
// of another kind an empty text, a missing (or null) field "-".

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/RecordData.h"

namespace kxbiz::detail {

// Byte order of names; names mostly differ in their first byte, which settles it at once.
inline bool NameBefore(std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}

template <class Record>
class ReplyRowReader {
public:
    struct Column {
        std::string_view name;
        std::string Record::*member;
    };

    explicit ReplyRowReader(std::vector<Column> columns) : columns_(std::move(columns)) {
        std::sort(columns_.begin(), columns_.end(),
                  [](const Column& a, const Column& b) { return NameBefore(a.name, b.name); });
    }

    // Fills every column's member of the record from the row.
    void Read(const kxl::RecordData& row, Record& record) const {
        const std::vector<kxl::RecordData::Field> fields = row.getAllFields();
        if (!std::is_sorted(fields.begin(), fields.end(),
                            [](const auto& a, const auto& b) { return *a.name < *b.name; })) {
            ReadByName(row, record);  // a record kind that keeps no order
            return;
        }
        auto field = fields.begin();
        for (const Column& column : columns_) {
            while (field != fields.end() && NameBefore(*field->name, column.name))
                ++field;
            std::string& target = record.*column.member;
            if (field == fields.end() || std::string_view(*field->name) != column.name ||
                field->value == nullptr) {
                target = "-";
                continue;
            }
            const kxl::FieldTypeEnum type = field->value->getFieldType();
            if (type == kxl::FIELD_STRING || type == kxl::FIELD_NUMBER)
                target = field->value->asString();
            else
                target.clear();
        }
    }

private:
    void ReadByName(const kxl::RecordData& row, Record& record) const {
        for (const Column& column : columns_) {
            const kxl::RefCountedPtr<kxl::FieldValue> value =
                row.getFieldValue(std::string(column.name));
            std::string& target = record.*column.member;
            if (!value)
                target = "-";
            else if (value->getFieldType() == kxl::FIELD_STRING ||
                     value->getFieldType() == kxl::FIELD_NUMBER)
                target = value->asString();
            else
                target.clear();
        }
    }

    std::vector<Column> columns_;
};

}  // namespace kxbiz::detail
