#pragma once
// Writes messages, records and lists as compact JSON (no white space anywhere).
//
// The writer owns one growable output buffer, kept between calls and never shrunk; each call
// writes from the start of it: first the caller's prefix bytes, then the JSON text. The result
// is the first N bytes of getResultsBuffer(), N being the returned length; it is not
// zero-terminated. Fields are written in the record's order (ascending names); null values as
// null; FieldValue::TRUE_VALUE and FALSE_VALUE (by identity) as true and false; other numbers
// as their text; texts quoted and escaped. Texts and member names are written as well-formed
// UTF-8 whatever they hold: each ill-formed sequence becomes the replacement character U+FF0D. A
// raw-data value cannot be written: it throws "not a string data field" (as const char*), as its
// asString does. Allocation failure throws std::bad_alloc. One thread at a time.

#include <cstddef>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ListData;
class RecordData;
class VodavoZeverMessage;

class JsonMessageSerializer {
public:
    // Writer options, a bit set.
    static constexpr int JSON_WRITE_ESCAPE_SLASH = 0x4;    // '/' inside texts and names as \/
    static constexpr int JSON_WRITE_UNQUOTED_NAMES = 0x8;  // member names without quotes

    JsonMessageSerializer();
    ~JsonMessageSerializer();
    JsonMessageSerializer(const JsonMessageSerializer&) = delete;
    JsonMessageSerializer& operator=(const JsonMessageSerializer&) = delete;

    // The message's body fields as a JSON object after the prefix (header and sub-messages are
    // not written). Returns prefix length plus JSON length.
    std::size_t messageToJson(const char* prefix, std::size_t prefixLength,
                              const VodavoZeverMessage& message, int options);
    // A record as a JSON object after the prefix.
    std::size_t recordDataToJson(const char* prefix, std::size_t prefixLength,
                                 const RecordData& record, int options);
    // A list as a JSON array after the prefix.
    std::size_t listDataToJson(const char* prefix, std::size_t prefixLength, const ListData& list,
                               int options);

    const char* getResultsBuffer() const { return buffer_; }
    std::size_t capacity() const { return capacity_; }

private:
    class Writer;

    char* buffer_;
    std::size_t capacity_;
};

}  // namespace kxl

#pragma GCC visibility pop
