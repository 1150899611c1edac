#pragma once

// The gateway's wire format.
//
// A request travels as one form-encoded POST body: "requestParameter=" followed by the URL-encoded
// text of TAB-separated fields. The fields written, and their order, come from the message
// definitions loaded from the definition file (loadMessageDef): first the fields of
// "commonRequestHead" taken from the message header, then the fields of the message's own type
// taken from its body. A reply comes back as the same kind of text (after the agent has removed
// the "responseParameter=" prefix and decoded it); its head ends at the first name that
// "commonResponseHead" does not define, and every later name is kept as it arrives.
//
// Field values are written unescaped, so a value holding a TAB, CR or LF would add fields or
// rows to the request: such a request is refused with an error instead.
//
// The converter is used on one thread (the agent's UI thread); it holds no lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tradeagent-api/RefCountedPtr.h"

namespace kxl {

class ErrorInfo;
class FieldValue;
class JsonMessageParser;
class JsonMessageSerializer;
class ListData;
class MappedMessage;
class MessageDefManager;
class MessageDefManagerImpl;
class MessageTypeDef;
class PropertySet;
class RecordData;
class RecordTypeDef;
class FieldDef;
class SimpleObjectCache;
class VodavoZeverMessage;

class MessageConverter {
public:
    static const char COMMON_GW_FIELD_DELIMITER;                // TAB
    static const std::string COMMON_GW_FIELD_DELIMITER_STRING;  // "\t"
    static const std::string COMMON_REQUEST_HEAD_NAME;          // "commonRequestHead"
    static const std::string COMMON_RESPONSE_HEAD_NAME;         // "commonResponseHead"
    static const std::string FLDNAME_NOTICE_KEY;                // "<realkey>"
    // The field name that opens a list in both directions: "iteratorBase", TAB, then the list's
    // name, first row and row count.
    static constexpr char ITERATOR_BASE_NAME[] = "iteratorBase";

    // Reply texts longer than this are refused before parsing (the largest gateway pages are a
    // few megabytes), so that a runaway body cannot exhaust memory.
    static constexpr std::size_t MAX_REPLY_TEXT_SIZE = 16u * 1024u * 1024u;
    // A reply whose lists hold more cells than this (rows times columns, summed over every list
    // of the reply, the header's error list included) is refused before the rows that pass the
    // limit are built. A cell costs about 110 bytes once read, and an empty one only one byte
    // of text, so this keeps the parsed form of one reply near 220 MB at most.
    static constexpr std::size_t MAX_REPLY_CELLS = 2'000'000;

    // Where objectToJson left its text: the serializer's own buffer, reused by its next call.
    struct JsonBuffer {
        const char* buffer = nullptr;
        std::size_t capacity = 0;
        std::size_t length = 0;
    };

    explicit MessageConverter(unsigned cacheCapacity = 4096);
    ~MessageConverter();
    MessageConverter(const MessageConverter&) = delete;
    MessageConverter& operator=(const MessageConverter&) = delete;

    // Sets the raw-body flag from the property "create-raw-body-field"; always true.
    bool initialize(const PropertySet& properties, ErrorInfo* error);

    // Reads the definition file at path into the definition model. False with the error filled
    // when the file cannot be read, is malformed (the message names the place), or lacks
    // "commonRequestHead" or "commonResponseHead". No conversion works before a successful load.
    bool loadMessageDef(const char* path, ErrorInfo* error);

    void createRawBodyField(bool on) { m_createRawBodyField = on; }
    // The cell limit of one reply; MAX_REPLY_CELLS unless set otherwise (tests use a small one).
    void setMaxReplyCells(std::size_t cells) { m_maxReplyCells = cells; }
    std::size_t getMaxReplyCells() const { return m_maxReplyCells; }
    bool getCreateRawBodyField() const { return m_createRawBodyField; }

    const MessageDefManager& getMessageDefManager() const;
    JsonMessageParser& getJsonMessageParser() { return *m_jsonParser; }
    JsonMessageSerializer& getJsonSerializer() { return *m_jsonSerializer; }

    // The complete POST body of a request. On failure the error is filled (code
    // ERR_InvalidMessageData) and the result is empty. The error record must come in with code 0.
    std::string messageToCommonGwRawRequestData(const VodavoZeverMessage& message,
                                                ErrorInfo* error) const;

    // A reply text (prefix removed, URL-decoded) as a new reply message of the given type, or
    // null with the error filled. Every value is a string value shared through the value cache,
    // except in stretches of a list column whose values keep missing it: those values, and the
    // lists' rows, are made in the reply's own memory (DocumentArena), which stays while any of
    // them is held, so a value or row kept after the reply is dropped stays valid.
    // A list header ("name,columns,rows") gives the counts; a list without columns has no rows,
    // whatever its header claims. Refused (ERR_InvalidMessageData, the message naming the
    // counts and the limit): a text over MAX_REPLY_TEXT_SIZE, a row count the text left cannot
    // hold, and lists over the reply's cell limit (MAX_REPLY_CELLS unless set otherwise).
    RefCountedPtr<MappedMessage> parseCommonGwRawMessage(const std::string& messageTypeId,
                                                         const char* text, unsigned length,
                                                         ErrorInfo* error) const;

    // Gateway notices arrive through the push channel; this returns an empty message.
    RefCountedPtr<MappedMessage> parseCommonGwRawNoticeMessage(const std::string& messageTypeId,
                                                               const char* text, unsigned length,
                                                               ErrorInfo* error) const;

    bool isCommonGwResponseHeadField(const std::string& name) const;

    // JSON and fixed-width conversions (no caller in the client; part of the library's API).
    JsonBuffer objectToJson(const char* prefix, std::size_t prefixLength,
                            const VodavoZeverMessage& message, int options);
    RefCountedPtr<MappedMessage> parseJsonMessage(const char* text, std::size_t length,
                                                  ErrorInfo* error);
    RefCountedPtr<MappedMessage> parseFixedFormatMessage(const std::string& messageTypeId,
                                                         const char* text, std::size_t length,
                                                         ErrorInfo* error);

    // Splits a simple type text such as "string[20]": returns the type name and stores the size
    // (-1 without brackets). A missing "]" fills the error and returns an empty name.
    static std::string parseSimpleTypeSpec(const std::string& spec, int* size, ErrorInfo* error);

private:
    static bool writeCommonGwRecordField(const RecordData& record, const RecordTypeDef& def,
                                         const std::string& prefix, std::string& out,
                                         ErrorInfo* error);
    static bool writeOneCommonGwField(const std::string& name, const FieldValue* value,
                                      const std::string& path, std::string& out, ErrorInfo* error);

    // What the reading of one reply keeps across its lists (defined with the reader).
    struct ReplyReading;

    std::size_t readCommonGwMessageHead(const char* text, std::size_t length, RecordData& header,
                                        ReplyReading& reading, ErrorInfo* error) const;
    std::size_t readCommonGwRecord(const std::string& name, const char* text, std::size_t length,
                                   RecordData& record, ReplyReading& reading,
                                   ErrorInfo* error) const;
    std::size_t readCommonGwListField(const std::string& parentName, const char* text,
                                      std::size_t length, std::size_t rowCapacity,
                                      std::string& listName, RefCountedPtr<ListData>& list,
                                      ReplyReading& reading, ErrorInfo* error) const;
    // One value up to the next TAB; `shared` false makes it without the value cache.
    std::size_t readCommonGwSimpleValue(const char* text, std::size_t length,
                                        RefCountedPtr<FieldValue>& value, bool shared = true) const;

    std::size_t readRecordFieldValueWithFixedFormat(const char* text, std::size_t length,
                                                    const std::string& path,
                                                    const RecordTypeDef& type, RecordData& target,
                                                    ErrorInfo* error);
    std::size_t readOneFieldValueWithFixedFormat(const char* text, std::size_t length,
                                                 const std::string& path, const FieldDef& field,
                                                 RefCountedPtr<FieldValue>& value,
                                                 ErrorInfo* error);
    std::size_t readListFieldValueWithFixedFormat(const char* text, std::size_t length,
                                                  const std::string& path, const FieldDef& field,
                                                  ListData& target, ErrorInfo* error);

    std::unique_ptr<SimpleObjectCache> m_cache;
    std::unique_ptr<JsonMessageParser> m_jsonParser;
    std::unique_ptr<JsonMessageSerializer> m_jsonSerializer;
    RefCountedPtr<MessageDefManagerImpl> m_messageDefs;
    bool m_createRawBodyField = false;
    std::size_t m_maxReplyCells = MAX_REPLY_CELLS;
    const MessageTypeDef* m_requestHeadDef = nullptr;
    const MessageTypeDef* m_responseHeadDef = nullptr;
};

}  // namespace kxl
