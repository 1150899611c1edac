#pragma once
// Where the fields of a list reply's record show in a list grid's record: each field name has
// one or more places (sub-row, column). Reading a record walks its fields once, beside the
// layout's names in the same (sorted) order, so a record of many fields costs one pass rather
// than one search per field. Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXGridEx-base and tested under the sanitizer build; it includes
// no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tradeagent-api/RecordData.h"

#pragma GCC visibility push(default)

// One record's texts: one line per sub-row, one text per column (ListGridFill.h).
using ListGridRecordTexts = std::vector<std::vector<std::string>>;

class ListRecordLayout {
public:
    // A layout for records of subRows rows of cols columns; a placed field that the record
    // lacks (or that holds no text, e.g. a list) shows missingText.
    ListRecordLayout(uint32_t subRows, uint32_t cols, std::string missingText = {});

    // Shows the field at (subRow, col) too; a place outside the record is ignored.
    ListRecordLayout& Place(const std::string& field, uint32_t subRow, uint32_t col);

    // The record's texts; cells no field is placed in are empty.
    ListGridRecordTexts Texts(const kxl::RecordData& record) const;

    // The same texts written over `texts`, which keeps its storage: a reader of many records
    // passes one buffer and pays for no new lines or texts per record.
    void ReadInto(const kxl::RecordData& record, ListGridRecordTexts& texts) const;

private:
    struct Slot {
        uint32_t subRow;
        uint32_t col;
    };
    struct Field {
        std::string name;
        std::vector<Slot> places;
    };

    uint32_t m_nSubRows;
    uint32_t m_nCols;
    std::string m_strMissing;
    std::vector<Field> m_fields;  // sorted by name
};

#pragma GCC visibility pop
