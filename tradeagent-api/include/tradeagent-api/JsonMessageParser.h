#pragma once
// Reads JSON text into the value model.
//
// A parser is made once with its value cache and reused for every parse; strings and numbers
// are taken through the cache, so recurring values share one object, except in stretches of a
// list's records where a member's values keep missing it (SimpleObjectCache::ColumnSharing). Those
// are made directly, and with the cache's default converter they live in memory of their
// document's own, counted for the document as a whole: such a value stays valid for as long as
// anyone holds it, as every value does, and holding it keeps that memory. A parse that fails
// leaves none of the values it made in the cache. An object becomes a record (or
// the body of a message), an array a list whose element type name is the name of the member that
// holds it. A member whose value is null is left out, and so is a null array element; true and
// false become the shared constants FieldValue::TRUE_VALUE and FALSE_VALUE; of two members with the
// same name the last wins.
//
// Syntax errors are reported through the ErrorInfo (domain VodavoZeverConstants::
// ErrorDomain_VodavoZever, code ERR_InvalidMessageData, the reader's message) and a null
// result; other exceptions (from the cache or the allocator) pass through. One thread at a
// time; the cache is not thread-safe either.

#include <cstddef>
#include <memory>

#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;
class SimpleObjectCache;

class JsonMessageParser {
public:
    // The cache must outlive the parser.
    explicit JsonMessageParser(SimpleObjectCache* cache);
    ~JsonMessageParser();
    JsonMessageParser(const JsonMessageParser&) = delete;
    JsonMessageParser& operator=(const JsonMessageParser&) = delete;

    SimpleObjectCache* cache() const;

    // A new message whose body holds the members of the JSON object at the start of the text
    // (after white space and comments); its header is left as created. `options` are the
    // reader options of JsonUtil. Null on a syntax error, with `error` filled when given.
    RefCountedPtr<MappedMessage> parseJsonMessage(const char* text, std::size_t length, int options,
                                                  ErrorInfo* error);

    // The record (a MappedRecordData) or list (a ListDataImpl with an empty element type name)
    // of the JSON object or array at the start of the text. Null on a syntax error (with
    // `error` filled when given) and when the text holds a plain string, number or literal.
    RefCountedPtr<FieldValue> parseOneJsonValue(const char* text, std::size_t length, int options,
                                                ErrorInfo* error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kxl

#pragma GCC visibility pop
