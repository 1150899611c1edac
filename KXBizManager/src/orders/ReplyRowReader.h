#pragma once
// Reads the text fields of one reply row into record members.
//
// The columns' places among a row's fields are found by the list kit's FieldPlaces, once for the
// rows of a list that share their names, so most rows cost no name comparison. The text rule is
// GetStringValue's: a text or number field gives its text, a field of another kind an empty text,
// a missing (or null) field "-".

#include <string>
#include <string_view>
#include <vector>

#include "KXGridEx/kit/ListRecordLayout.h"
#include "tradeagent-api/RecordData.h"

namespace kxbiz::detail {

// The text of the field at `at` (a place FieldPlaces found) by GetStringValue's rule.
inline const std::string& ReplyFieldText(const FieldPlaces::Fields& fields, std::size_t at) {
    static const std::string kMissing = "-";
    static const std::string kEmpty;
    if (FieldPlaces::ValueAt(fields, at) == nullptr)
        return kMissing;
    const std::string* text = FieldPlaces::TextAt(fields, at);
    return text ? *text : kEmpty;
}

template <class Record>
class ReplyRowReader {
public:
    struct Column {
        std::string_view name;
        std::string Record::*member;
    };

    explicit ReplyRowReader(std::vector<Column> columns) : columns_(std::move(columns)) {
        names_.reserve(columns_.size());
        for (const Column& column : columns_)
            names_.emplace_back(column.name);
    }

    // The places of the columns, for reading the rows of one list.
    FieldPlaces Places() const { return FieldPlaces(names_); }

    // Fills every column's member of the record from the row.
    void Read(const kxl::RecordData& row, Record& record, FieldPlaces& places) const {
        const FieldPlaces::Fields fields = row.getAllFields();
        const std::size_t* at = places.Of(fields);
        for (std::size_t i = 0; i < columns_.size(); ++i)
            record.*columns_[i].member = ReplyFieldText(fields, at[i]);
    }

private:
    std::vector<Column> columns_;
    std::vector<std::string> names_;  // the columns' names, in their order
};

}  // namespace kxbiz::detail
