/*
 * Turns a record's named fields into the grid of texts that one list record shows. Place builds
 * the layout, FieldPlaces finds where the layout's names stand in a record's fields, and
 * ForEachPlacedText joins the two and hands each text to its cells. Finish all Place calls before
 * taking a FieldPlaces, because a new name shifts the positions that the two sides share.
 */
#include "KXGridEx/kit/ListRecordLayout.h"

#include <algorithm>
#include <numeric>

#include "tradeagent-api/FieldValue.h"

FieldPlaces::FieldPlaces(std::span<const std::string> names)
    : m_names(names), m_byName(names.size()), m_at(names.size(), kAbsent) {
    std::iota(m_byName.begin(), m_byName.end(), std::size_t{0});
    std::sort(m_byName.begin(), m_byName.end(),
              [&](std::size_t a, std::size_t b) { return m_names[a] < m_names[b]; });
}

// Keeps the field count and the address of the first name beside the places, as a mark of the
// field list they were found for.
void FieldPlaces::Find(const Fields& fields) {
    m_found = true;
    m_count = fields.size();
    m_first = fields.empty() ? nullptr : fields.front().name;
    const auto before = [](const kxl::RecordData::Field& a, const kxl::RecordData::Field& b) {
        return *a.name < *b.name;
    };
    if (!std::is_sorted(fields.begin(), fields.end(), before)) {
        // A record that does not keep its fields in name order: each name searched for (the
        // first field of the name, as a look-up by name finds it).
        for (std::size_t k = 0; k < m_names.size(); ++k) {
            const auto it = std::find_if(fields.begin(), fields.end(),
                                         [&](const auto& f) { return *f.name == m_names[k]; });
            m_at[k] = it == fields.end() ? kAbsent : static_cast<std::size_t>(it - fields.begin());
        }
        return;
    }
    // Both in name order: one walk side by side. A name given twice finds the same field.
    std::size_t next = 0;
    // With names {b, a} and fields {a, c}, the walk takes a first and finds field 0, then passes
    // on to c and marks b absent. Results go in by k, so m_at keeps the order of m_names.
    for (const std::size_t k : m_byName) {
        const std::string& name = m_names[k];
        while (next < fields.size() && *fields[next].name < name)
            ++next;
        m_at[k] = next < fields.size() && *fields[next].name == name ? next : kAbsent;
    }
}

ListRecordLayout::ListRecordLayout(uint32_t subRows, uint32_t cols, std::string missingText)
    : m_nSubRows(subRows), m_nCols(cols), m_strMissing(std::move(missingText)) {}

ListRecordLayout& ListRecordLayout::Place(const std::string& field, uint32_t subRow, uint32_t col) {
    // A position outside the layout is ignored, which lets the fill functions index cells without
    // checking.
    if (subRow >= m_nSubRows || col >= m_nCols)
        return *this;
    const auto it = std::lower_bound(m_names.begin(), m_names.end(), field);
    // The index is taken before the insertion, which invalidates the iterator. m_names stays
    // sorted, and m_slots gets its entry at the same index so both remain parallel.
    const std::size_t at = static_cast<std::size_t>(it - m_names.begin());
    if (it == m_names.end() || *it != field) {
        m_names.insert(it, field);
        m_slots.emplace(m_slots.begin() + static_cast<std::ptrdiff_t>(at));
    }
    m_slots[at].push_back({subRow, col});
    return *this;
}

ListGridRecordTexts ListRecordLayout::Texts(const kxl::RecordData& record) const {
    ListGridRecordTexts texts;
    ReadInto(record, texts);
    return texts;
}

void ListRecordLayout::ReadInto(const kxl::RecordData& record, ListGridRecordTexts& texts) const {
    // Finds the places anew on every call; for many records, pass one FieldPlaces to the other
    // overload.
    FieldPlaces places = Places();
    ReadInto(record, texts, places);
}

template <typename Put>
void ListRecordLayout::ForEachPlacedText(const kxl::RecordData& record, FieldPlaces& places,
                                         Put put) const {
    const FieldPlaces::Fields& fields = places.Read(record);
    const std::size_t* at = places.Of(fields);
    // Runs in name order, so where two fields share a cell, the text put last stays.
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const std::string* text = FieldPlaces::TextAt(fields, at[i]);
        // Nothing to put: both callers have already emptied the cells.
        if (text == nullptr && m_strMissing.empty())
            continue;
        for (const Slot& slot : m_slots[i])
            put(slot, text ? *text : m_strMissing);
    }
}

void ListRecordLayout::ReadInto(const kxl::RecordData& record, ListGridRecordTexts& texts,
                                FieldPlaces& places) const {
    // Every cell starts empty; clearing keeps each text's storage for the next record.
    texts.resize(m_nSubRows);
    for (std::vector<std::string>& line : texts) {
        line.resize(m_nCols);
        for (std::string& text : line)
            text.clear();
    }
    ForEachPlacedText(record, places, [&texts](const Slot& slot, const std::string& text) {
        texts[slot.subRow][slot.col] = text;
    });
}

// Copies no text: the views point into the record and m_strMissing, so both must outlive them
// unchanged.
void ListRecordLayout::ViewInto(const kxl::RecordData& record, ListGridRecordViews& views,
                                FieldPlaces& places) const {
    views.resize(m_nSubRows);
    // Overwrites every view, so none left from the previous record remains.
    for (std::vector<std::string_view>& line : views)
        line.assign(m_nCols, std::string_view());
    ForEachPlacedText(record, places, [&views](const Slot& slot, const std::string& text) {
        views[slot.subRow][slot.col] = text;
    });
}
