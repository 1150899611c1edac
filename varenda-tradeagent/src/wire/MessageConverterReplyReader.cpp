// Reply side of the gateway format: a decoded reply text to a reply message.

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "tradeagent-api/DocumentArena.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldMap.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/MessageDefManagerImpl.h"
#include "tradeagent-api/RecordTypeDefImpl.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"
#include "wire/WireError.h"

namespace kxl {

namespace {

const std::size_t kIteratorBaseLength = sizeof MessageConverter::ITERATOR_BASE_NAME - 1;
const char kErrorInfoList[] = "errorInfoList";
const std::size_t kErrorInfoListLength = sizeof kErrorInfoList - 1;

// Rows that a list header may claim beyond what the text left could hold. Rows past the end of
// the text are filled with empty values, so without a bound a forged count would make the reader
// create records for ever.
const uint64_t kRowSlack = 1024;

// One token: the bytes up to the next TAB (or the end); the TAB is consumed with it.
struct Token {
    const char* bytes = nullptr;
    std::size_t length = 0;
    std::size_t consumed = 0;

    bool equals(const char* word, std::size_t n) const {
        return length == n && std::memcmp(bytes, word, n) == 0;
    }
    std::string text() const { return std::string(bytes, length); }
};

// The bytes before the first TAB of the `left` bytes at `start` (all of them without one). Most
// values are a few bytes long, so the bytes are tested eight at a time in place rather than
// through a call to memchr.
inline std::size_t bytesBeforeTab(const char* start, std::size_t left) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    std::size_t at = 0;
    for (; left - at >= 8; at += 8) {
        uint64_t word;
        std::memcpy(&word, start + at, 8);
        word ^= kOnes * '\t';
        // The high bit of the lowest byte that was a TAB is set (bytes above it may show one
        // too), and none below it.
        const uint64_t tabs = (word - kOnes) & ~word & (kOnes * 0x80);
        if (tabs != 0) {
            return at + static_cast<std::size_t>(__builtin_ctzll(tabs)) / 8;
        }
    }
    while (at < left && start[at] != '\t') {
        ++at;
    }
    return at;
}

inline bool nextToken(const char* text, std::size_t length, std::size_t pos, Token& token) {
    if (pos >= length) {
        return false;
    }
    const std::size_t left = length - pos;
    token.bytes = text + pos;
    token.length = bytesBeforeTab(token.bytes, left);
    token.consumed = token.length < left ? token.length + 1 : left;
    return true;
}

// The counts of a list header follow the C library's atoi, but never overflow: leading blanks
// and a sign are taken, reading stops at the first non-digit, and values are clamped to int.
int64_t parseCount(const std::string& text) {
    return std::clamp<int64_t>(platform::LeadingInt64(text), -INT_MAX, INT_MAX);
}

uint32_t textHash(const char* bytes, std::size_t length) {
    uint32_t hash = SimpleObjectCache::HASH_CODE_INITIAL_VALUE;
    for (std::size_t i = 0; i < length; ++i) {
        hash = hash * 33u +
               static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i])));
    }
    return hash;
}

// An entry of a row's values while the row is built: a counted reference, null, or a value of
// the reply's memory marked as held by it (DocumentArena::markHeld), which has no count of its
// own.
void dropEntry(FieldValue* entry) {
    if (entry && !DocumentArena::isHeld(entry)) {
        entry->removeRef();
    }
}

}  // namespace

// The reply's list cells read so far, counted against the cell limit, and the reply's own memory,
// made with its first list row and held by the reading until it ends; the rows and the values
// made there hold it from then on.
struct MessageConverter::ReplyReading {
    uint64_t cells = 0;
    DocumentArena* document = nullptr;

    ReplyReading() = default;
    ReplyReading(const ReplyReading&) = delete;
    ReplyReading& operator=(const ReplyReading&) = delete;
    ~ReplyReading() {
        if (document) {
            document->release();
        }
    }

    DocumentArena& memory() {
        if (!document) {
            document = DocumentArena::create();
        }
        return *document;
    }
};

std::size_t MessageConverter::readCommonGwSimpleValue(const char* text, std::size_t length,
                                                      RefCountedPtr<FieldValue>& value,
                                                      bool shared) const {
    Token token;
    if (!nextToken(text, length, 0, token)) {
        value = nullptr;
        return 0;
    }
    if (token.length == 0) {
        value = FieldValue::EMPTY_STRING_VALUE;
        return token.consumed;
    }
    if (!shared) {
        value = m_cache->newString(token.bytes, token.length);
        return token.consumed;
    }
    value = m_cache->cachedString(textHash(token.bytes, token.length), token.bytes, token.length);
    return token.consumed;
}

std::size_t MessageConverter::readCommonGwListField(const std::string& parentName, const char* text,
                                                    std::size_t length, std::size_t rowCapacity,
                                                    std::string& listName,
                                                    RefCountedPtr<ListData>& list,
                                                    ReplyReading& reading, ErrorInfo* error) const {
    Token header;
    if (!nextToken(text, length, 0, header)) {
        KX_WIRE_ERROR(error, "invalid list data for %s: unexpected EOD", parentName.c_str());
        return 0;
    }
    std::size_t pos = header.consumed;
    const std::string headerText = header.text();
    const std::vector<std::string> pieces = StringUtil::split(headerText, ",");
    const int64_t columnCount = pieces.size() >= 3 ? parseCount(pieces[1]) : -1;
    int64_t rowCount = pieces.size() >= 3 ? parseCount(pieces[2]) : -1;
    if (columnCount < 0 || rowCount < 0) {
        KX_WIRE_ERROR(error, "invalid list data for %s<%s>", parentName.c_str(),
                      headerText.c_str());
        return 0;
    }
    listName = pieces[0];

    // The column names are only stepped over until the counts have passed their checks, so
    // that a list refused for its size has not stored them.
    const std::size_t columnsAt = pos;
    for (int64_t i = 0; i < columnCount; ++i) {
        Token column;
        if (!nextToken(text, length, pos, column)) {
            KX_WIRE_ERROR(error,
                          "invalid list data for %s<%s>: unexpected EOD for %d-th field name",
                          parentName.c_str(), headerText.c_str(), static_cast<int>(i));
            return 0;
        }
        pos += column.consumed;
    }

    const uint64_t claimed =
        static_cast<uint64_t>(rowCount) * static_cast<uint64_t>(columnCount > 0 ? columnCount : 1);
    if (claimed > static_cast<uint64_t>(length - pos) + kRowSlack) {
        KX_WIRE_ERROR(error,
                      "invalid list data for %s<%s>: %lld rows of %lld columns exceed the %zu "
                      "bytes left",
                      parentName.c_str(), headerText.c_str(), static_cast<long long>(rowCount),
                      static_cast<long long>(columnCount), length - pos);
        return 0;
    }
    if (columnCount == 0) {
        // A row without columns costs no text, so rows claimed for it would cost memory for
        // nothing: such a list is empty.
        rowCount = 0;
    }
    reading.cells += static_cast<uint64_t>(rowCount) * static_cast<uint64_t>(columnCount);
    if (reading.cells > m_maxReplyCells) {
        KX_WIRE_ERROR(error,
                      "invalid list data for %s<%s>: the reply's lists hold %llu cells, over the "
                      "limit of %zu cells",
                      parentName.c_str(), headerText.c_str(),
                      static_cast<unsigned long long>(reading.cells), m_maxReplyCells);
        return 0;
    }

    std::vector<std::string> columns;
    if (rowCount > 0) {
        // At most the cell limit of names: every column holds a cell in each row.
        columns.reserve(static_cast<std::size_t>(columnCount));
        for (std::size_t at = columnsAt; columns.size() < static_cast<std::size_t>(columnCount);) {
            Token column;
            nextToken(text, length, at, column);
            columns.push_back(column.text());
            at += column.consumed;
        }
    }

    // Every row has the same names, in one table the rows share: the columns' names in name
    // order, each once. slotOf gives each column's place there; of equal names the later column
    // is set last and wins.
    std::vector<std::size_t> order(columns.size());
    for (std::size_t c = 0; c < order.size(); ++c) {
        order[c] = c;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&columns](std::size_t a, std::size_t b) { return columns[a] < columns[b]; });
    FieldMap names;
    std::vector<std::size_t> slotOf(columns.size());
    std::size_t slots = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || columns[order[k]] != columns[order[k - 1]]) {
            names.set(columns[order[k]], FieldValue::EMPTY_STRING_VALUE);
            ++slots;
        }
        slotOf[order[k]] = slots - 1;
    }

    // The rows, and the values of the columns that are not looked up in the value cache, are
    // made in the reply's memory (the values when the cache makes its values by the default
    // rules, as the reply's memory does): the rows hold it, not a count of each value.
    RefCountedPtr<ListDataImpl> rows(
        new ListDataImpl(std::max(rowCapacity, static_cast<std::size_t>(rowCount)), std::string()));
    DocumentArena* const memory = rowCount > 0 ? &reading.memory() : nullptr;
    const bool valuesInMemory = m_cache->convertsByDefault();
    std::vector<SimpleObjectCache::ColumnSharing> sharing(columns.size());
    for (int64_t r = 0; r < rowCount; ++r) {
        RefCountedPtr<MappedRecordData> row(memory->newRecord());
        FieldMap& fields = row->fieldsToFill();
        FieldValue** values = fields.adoptNamesOf(names);
        std::uintptr_t marks = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            FieldValue* entry;
            if (pos < length) {
                Token token;
                nextToken(text, length, pos, token);
                pos += token.consumed;
                if (token.length == 0) {
                    entry = FieldValue::EMPTY_STRING_VALUE;
                    sharing[c].shares();  // the row counts towards the column's stretch
                } else if (sharing[c].shares()) {
                    const uint32_t hits = m_cache->fastHitCount();
                    entry = m_cache
                                ->cachedString(textHash(token.bytes, token.length), token.bytes,
                                               token.length)
                                .release();
                    sharing[c].looked(m_cache->fastHitCount() != hits);
                } else if (valuesInMemory) {
                    entry = DocumentArena::markHeld(memory->newString(token.bytes, token.length));
                } else {
                    entry = m_cache->newString(token.bytes, token.length).release();
                }
            } else if (c + 1 == columns.size()) {
                entry = FieldValue::EMPTY_STRING_VALUE;
            } else {
                const std::string rowPath =
                    parentName + "." + listName + "[" + std::to_string(static_cast<int>(r)) + "]";
                KX_WIRE_ERROR(error, "invalid list data for %s.%s: unexpected EOD", rowPath.c_str(),
                              columns[c].c_str());
                return 0;
            }
            FieldValue*& slot = values[slotOf[c]];
            dropEntry(slot);  // an earlier column of the same name
            slot = entry;
            marks |= reinterpret_cast<std::uintptr_t>(entry);
        }
        if (DocumentArena::isHeld(reinterpret_cast<const FieldValue*>(marks))) {
            memory->retainUnshared();  // the reply is still this reading's alone
            fields.holdDocument(memory);
        }
        rows->addElement(row.get());
    }
    list = rows.get();
    return pos;
}

std::size_t MessageConverter::readCommonGwMessageHead(const char* text, std::size_t length,
                                                      RecordData& header, ReplyReading& reading,
                                                      ErrorInfo* error) const {
    std::size_t pos = 0;
    while (pos < length) {
        Token token;
        nextToken(text, length, pos, token);
        if (token.equals(MessageConverter::ITERATOR_BASE_NAME, kIteratorBaseLength)) {
            const std::size_t after = pos + token.consumed;
            if (after >= length) {
                KX_WIRE_ERROR(error, "unexpected EOD for %s.%s", COMMON_RESPONSE_HEAD_NAME.c_str(),
                              MessageConverter::ITERATOR_BASE_NAME);
                return pos;
            }
            if (length - after < kErrorInfoListLength + 1 ||
                std::memcmp(text + after, kErrorInfoList, kErrorInfoListLength) != 0) {
                return pos;  // the list belongs to the body
            }
            std::string name;
            RefCountedPtr<ListData> list;
            const std::size_t used =
                readCommonGwListField(COMMON_RESPONSE_HEAD_NAME, text + after, length - after, 32,
                                      name, list, reading, error);
            if (error->hasError()) {
                return pos;
            }
            list->setElementTypeName(name);
            header.setFieldValue(name, list.get());
            pos = after + used;
            continue;
        }
        const std::string name = token.text();
        if (!isCommonGwResponseHeadField(name)) {
            return pos;
        }
        pos += token.consumed;
        RefCountedPtr<FieldValue> value;
        pos += readCommonGwSimpleValue(text + pos, length - pos, value);
        header.setFieldValue(name, value ? value.get() : FieldValue::EMPTY_STRING_VALUE);
    }
    return pos;
}

std::size_t MessageConverter::readCommonGwRecord(const std::string& name, const char* text,
                                                 std::size_t length, RecordData& record,
                                                 ReplyReading& reading, ErrorInfo* error) const {
    std::size_t pos = 0;
    while (pos < length) {
        Token token;
        nextToken(text, length, pos, token);
        pos += token.consumed;
        if (token.equals(MessageConverter::ITERATOR_BASE_NAME, kIteratorBaseLength)) {
            std::string listName;
            RefCountedPtr<ListData> list;
            const std::size_t used = readCommonGwListField(name, text + pos, length - pos, 32,
                                                           listName, list, reading, error);
            if (error->hasError()) {
                return pos;
            }
            record.setFieldValue(listName, list.get());
            pos += used;
            continue;
        }
        RefCountedPtr<FieldValue> value;
        pos += readCommonGwSimpleValue(text + pos, length - pos, value);
        record.setFieldValue(token.text(), value ? value.get() : FieldValue::EMPTY_STRING_VALUE);
    }
    return pos;
}

RefCountedPtr<MappedMessage> MessageConverter::parseCommonGwRawMessage(
    const std::string& messageTypeId, const char* text, unsigned length, ErrorInfo* error) const {
    ErrorInfo local;
    ErrorInfo* err = error ? error : &local;
    if (length > MAX_REPLY_TEXT_SIZE) {
        KX_WIRE_ERROR(err,
                      "invalid message data for %s: reply of %u bytes exceeds the %zu-byte limit",
                      messageTypeId.c_str(), length, MAX_REPLY_TEXT_SIZE);
        return nullptr;
    }
    if (!text) {
        length = 0;
        text = "";
    }
    RefCountedPtr<MappedMessage> message(new MappedMessage);
    message->header().setMessageTypeId(messageTypeId);
    message->header().setMessageKind(MESSAGE_REPLY);

    ReplyReading reading;
    std::size_t pos = readCommonGwMessageHead(text, length, message->header(), reading, err);
    if (err->hasError()) {
        return nullptr;
    }
    pos += readCommonGwRecord(messageTypeId, text + pos, length - pos, *message, reading, err);
    if (err->hasError()) {
        return nullptr;
    }
    if (m_createRawBodyField) {
        message->setFieldValue(VodavoZeverConstants::FLDNAME_RAW_BODY, text, length);
    }
    if (pos < length) {
        message->setFieldValue(VodavoZeverConstants::FLDNAME_EXTRA_DATA, text + pos, length - pos);
    }
    return message;
}

RefCountedPtr<MappedMessage> MessageConverter::parseCommonGwRawNoticeMessage(
    const std::string& /*messageTypeId*/, const char* /*text*/, unsigned /*length*/,
    ErrorInfo* /*error*/) const {
    return RefCountedPtr<MappedMessage>(new MappedMessage);
}

bool MessageConverter::isCommonGwResponseHeadField(const std::string& name) const {
    return m_responseHeadDef && m_responseHeadDef->getFieldDef(name) != nullptr;
}

}  // namespace kxl
