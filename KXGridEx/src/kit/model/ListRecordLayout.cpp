#include "KXGridEx/kit/ListRecordLayout.h"

#include <algorithm>

#include "tradeagent-api/FieldValue.h"

ListRecordLayout::ListRecordLayout(uint32_t subRows, uint32_t cols, std::string missingText)
    : m_nSubRows(subRows), m_nCols(cols), m_strMissing(std::move(missingText)) {}

ListRecordLayout& ListRecordLayout::Place(const std::string& field, uint32_t subRow, uint32_t col) {
    if (subRow >= m_nSubRows || col >= m_nCols)
        return *this;
    auto it =
        std::lower_bound(m_fields.begin(), m_fields.end(), field,
                         [](const Field& f, const std::string& name) { return f.name < name; });
    if (it == m_fields.end() || it->name != field)
        it = m_fields.insert(it, Field{field, {}});
    it->places.push_back({subRow, col});
    return *this;
}

ListGridRecordTexts ListRecordLayout::Texts(const kxl::RecordData& record) const {
    ListGridRecordTexts texts;
    ReadInto(record, texts);
    return texts;
}

void ListRecordLayout::ReadInto(const kxl::RecordData& record, ListGridRecordTexts& texts) const {
    // Every cell starts empty; clearing keeps each text's storage for the next record.
    texts.resize(m_nSubRows);
    for (std::vector<std::string>& line : texts) {
        line.resize(m_nCols);
        for (std::string& text : line)
            text.clear();
    }
    const std::vector<kxl::RecordData::Field> fields = record.getAllFields();
    const bool sorted =
        std::is_sorted(fields.begin(), fields.end(),
                       [](const kxl::RecordData::Field& a, const kxl::RecordData::Field& b) {
                           return *a.name < *b.name;
                       });
    if (!sorted) {
        // A record that does not keep its fields in name order: one look-up per field.
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const kxl::RefCountedPtr<kxl::FieldValue> value =
                record.getFieldValue(m_fields[i].name);
            const bool text = value && (value->getFieldType() == kxl::FIELD_STRING ||
                                        value->getFieldType() == kxl::FIELD_NUMBER);
            for (const Slot& slot : m_fields[i].places)
                texts[slot.subRow][slot.col] = text ? value->asString() : m_strMissing;
        }
        return;
    }
    // Both lists are in name order: walk them side by side. The fields not found are marked in
    // a word per 64 fields, held on the stack for a layout of up to 256 fields.
    constexpr std::size_t kWordBits = 64;
    constexpr std::size_t kStackWords = 4;
    const std::size_t words = (m_fields.size() + kWordBits - 1) / kWordBits;
    uint64_t stackFound[kStackWords] = {};
    std::vector<uint64_t> heapFound(words > kStackWords ? words : 0);
    uint64_t* found = words > kStackWords ? heapFound.data() : stackFound;
    auto next = fields.begin();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::string& name = m_fields[i].name;
        next = std::find_if(next, fields.end(),
                            [&](const kxl::RecordData::Field& f) { return !(*f.name < name); });
        if (next == fields.end())
            break;
        if (*next->name != name || next->value == nullptr)
            continue;
        const kxl::FieldTypeEnum type = next->value->getFieldType();
        if (type != kxl::FIELD_STRING && type != kxl::FIELD_NUMBER)
            continue;
        const std::string& text = next->value->asString();
        for (const Slot& slot : m_fields[i].places)
            texts[slot.subRow][slot.col] = text;
        found[i / kWordBits] |= uint64_t{1} << (i % kWordBits);
    }
    if (!m_strMissing.empty()) {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (found[i / kWordBits] & (uint64_t{1} << (i % kWordBits)))
                continue;
            for (const Slot& slot : m_fields[i].places)
                texts[slot.subRow][slot.col] = m_strMissing;
        }
    }
}
