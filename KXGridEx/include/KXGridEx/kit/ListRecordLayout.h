#pragma once
// Where the fields of a list reply's record show in a list grid's record: each field name has
// one or more places (sub-row, column). Reading a record walks its fields once, beside the
// layout's names in the same (sorted) order, so a record of many fields costs one pass rather
// than one search per field. Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXGridEx-base and tested under the sanitizer build; it includes
// no Qt header and no header of the Qt layer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tradeagent-api/RecordData.h"

#pragma GCC visibility push(default)

// One record's texts: one line per sub-row, one text per column (ListGridFill.h).
using ListGridRecordTexts = std::vector<std::vector<std::string>>;
// The same as views of texts that live elsewhere (ListRecordLayout::ViewInto).
using ListGridRecordViews = std::vector<std::vector<std::string_view>>;

// Where each of a list of field names stands among a record's fields (getAllFields), found once
// for the records that share their names. The records a reply's list is decoded into hold one
// name table between them: a record whose field count and first stored name (the very string,
// not an equal one) are those of the record read before uses the places found for that one, so
// most records cost no name comparison at all. The names must outlive the places, and the records
// read through one FieldPlaces must stay alive and unchanged while it is used (the records of one
// list, say): a table freed and another made at its address would be taken for the first.
class FieldPlaces {
public:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    using Fields = std::vector<kxl::RecordData::Field>;

    explicit FieldPlaces(std::span<const std::string> names);

    // The record's fields (getAllFields), read into a buffer these places keep: valid until the
    // next read.
    const Fields& Read(const kxl::RecordData& record) {
        record.readAllFields(m_fields);
        return m_fields;
    }

    // The place among `fields` of each name, in the order of the names; kAbsent for a name the
    // record lacks.
    const std::size_t* Of(const Fields& fields) {
        if (!m_found || fields.size() != m_count ||
            (m_count != 0 && fields.front().name != m_first))
            Find(fields);
        return m_at.data();
    }

    // The value of the field at `at` (null for kAbsent or a field that holds null).
    static const kxl::FieldValue* ValueAt(const Fields& fields, std::size_t at) {
        return at == kAbsent ? nullptr : fields[at].value;
    }
    // The text of the field at `at`, when it holds a text or a number; null otherwise (absent,
    // null, a list or a record).
    static const std::string* TextAt(const Fields& fields, std::size_t at) {
        const kxl::FieldValue* value = ValueAt(fields, at);
        if (value == nullptr)
            return nullptr;
        const kxl::FieldTypeEnum type = value->getFieldType();
        return type == kxl::FIELD_STRING || type == kxl::FIELD_NUMBER ? &value->asString()
                                                                      : nullptr;
    }

private:
    void Find(const Fields& fields);

    std::span<const std::string> m_names;
    std::vector<std::size_t> m_byName;  // the names' indexes in name order
    std::vector<std::size_t> m_at;
    bool m_found = false;
    std::size_t m_count = 0;
    const std::string* m_first = nullptr;
    Fields m_fields;  // the fields Read last
};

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

    // The places of the layout's fields, for reading the records of one list with the overload
    // below; valid until the layout's next Place.
    FieldPlaces Places() const { return FieldPlaces(m_names); }
    // The same, with the fields' places found once for the records that share their names.
    void ReadInto(const kxl::RecordData& record, ListGridRecordTexts& texts,
                  FieldPlaces& places) const;
    // The record's texts as views of its values (and of the layout's missing text), written over
    // `views`: valid while the record and the layout stay unchanged, so a fill writes them into
    // the grid without a copy of its own first.
    void ViewInto(const kxl::RecordData& record, ListGridRecordViews& views,
                  FieldPlaces& places) const;

private:
    struct Slot {
        uint32_t subRow;
        uint32_t col;
    };
    // Calls put(slot, text) for every place of every field the record holds a text for (the
    // missing text for the others, when there is one).
    template <typename Put>
    void ForEachPlacedText(const kxl::RecordData& record, FieldPlaces& places, Put put) const;

    uint32_t m_nSubRows;
    uint32_t m_nCols;
    std::string m_strMissing;
    std::vector<std::string> m_names;        // sorted
    std::vector<std::vector<Slot>> m_slots;  // the places of m_names[i]
};

#pragma GCC visibility pop
