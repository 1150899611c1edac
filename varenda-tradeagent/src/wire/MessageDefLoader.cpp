// Loading of the message-definition file into the converter's definition model.
//
// The file is the relaxed JSON of the streaming reader (comments, unquoted names, trailing
// commas) whose top level is a list of members without enclosing braces: each member names a
// message type and its object lists the fields. The reader's callbacks build the definitions on
// a stack of levels, one per open object or array.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldDefImpl.h"
#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/ListTypeDefImpl.h"
#include "tradeagent-api/MessageDefManagerImpl.h"
#include "tradeagent-api/RecordTypeDefImpl.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"

namespace kxl {

namespace {

const int kDefinitionFileOptions =
    JsonUtil::JSON_READ_SLASH_COMMENTS | JsonUtil::JSON_READ_HASH_COMMENTS |
    JsonUtil::JSON_READ_UNQUOTED_NAMES | JsonUtil::JSON_READ_TRAILING_COMMAS;  // 30

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats in two passes, the first only to learn the length. An empty result or a formatting
// failure gives an empty string.
std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        // vsnprintf also writes a terminating NUL; the extra byte makes room for it and the last
        // resize cuts it off again.
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(needed));
    }
    va_end(args);
    return text;
}

// One open object or array of the file. An object level builds a message (top level) or a
// record; a list level builds a list. memberName is the name of the member read last here.
struct MessageDefParsingLevel {
    // Exactly one of these three is set, by the callback that opens the level. Together they keep
    // an unfinished definition alive until it is handed on.
    RefCountedPtr<MessageTypeDefImpl> message;
    RefCountedPtr<RecordTypeDefImpl> record;
    RefCountedPtr<ListTypeDefImpl> list;
    std::string memberName;

    bool isList() const { return static_cast<bool>(list); }
    // Gives null for a list level, and addField would then use a null record, so callers test
    // isList() before using either.
    RecordTypeDef* recordDef() const {
        return message ? static_cast<RecordTypeDef*>(message.get()) : record.get();
    }
    void addField(FieldDef* field) {
        if (message) {
            message->addFieldDef(field);
        } else {
            record->addFieldDef(field);
        }
    }
};

struct MessageDefParsingContext {
    SimpleJsonHandler handler{};
    std::vector<MessageDefParsingLevel> stack;
    // Borrowed from the converter, which must keep it alive during the parse.
    MessageDefManagerImpl* model = nullptr;
    // Kept outside the stack because a top-level name arrives before its object has opened a
    // level.
    std::string topMemberName;

    // Where the reader is, as member names ("login/Login.productIdList[].productId").
    std::string location() const {
        // For the path above, the top name is followed by level 0 with member productIdList, the
        // list level, which adds [], and the record level with member productId.
        std::string where = topMemberName;
        for (const MessageDefParsingLevel& level : stack) {
            if (level.isList()) {
                where += "[]";
            } else if (!level.memberName.empty()) {
                where += ".";
                where += level.memberName;
            }
        }
        return where;
    }
};

// The exception leaves through the reader and is caught in loadMessageDef, which adds the place in
// the file.
[[noreturn]] void throwParsingError(const std::string& message) {
    throw JsonUtil::XParsingError(message);
}

MessageDefParsingContext& contextOf(void* user) {
    return *static_cast<MessageDefParsingContext*>(user);
}

// Takes the field's name from the member read last, so it must run before the next name arrives.
// With sized set, the size is stored as given, including the -1 of a type written without
// brackets; otherwise the field's maximum size is not touched.
void addTypedField(MessageDefParsingLevel& level, DataTypeDef* type, int maxSize, bool sized) {
    RefCountedPtr<FieldDefImpl> field(new FieldDefImpl(level.recordDef(), level.memberName, type));
    field->setNameJa(level.memberName);
    if (sized) {
        field->setMaxSize(maxSize);
    }
    level.addField(field.get());
}

// A list takes a single element type, so ["string", "number"] fails at its second entry. Levels
// that are not lists pass.
void failIfListComplete(const MessageDefParsingLevel& top, const char* what) {
    if (top.isList() && top.list->getElementTypeDef()) {
        throwParsingError(
            formatText("unexpected json %s: duplicated element type definition for list field %s",
                       what, top.list->getName().c_str()));
    }
}

// An object opened on an empty stack starts a message, identified by the top-level name; one
// opened deeper starts a record named after the member that holds it.
void messageDefStartObject(void* user) {
    MessageDefParsingContext& ctx = contextOf(user);
    MessageDefParsingLevel level;
    if (ctx.stack.empty()) {
        const char* name = ctx.topMemberName.c_str();
        level.message = new MessageTypeDefImpl(name, name, "");
        level.message->setMessageTypeId(ctx.topMemberName);
        level.message->setKind("reply");
    } else {
        // Checked before the new level is pushed, while back() is still the enclosing level.
        failIfListComplete(ctx.stack.back(), "object");
        level.record = new RecordTypeDefImpl(ctx.stack.back().memberName.c_str(), "", "");
    }
    ctx.stack.push_back(std::move(level));
}

// Hands a finished record or list to the level that encloses it.
void attachToTop(MessageDefParsingContext& ctx, DataTypeDef* type) {
    // The finished level must already be popped, so that back() is its parent. There is always
    // one: a closing message returns before this call, and an array cannot open on an empty stack.
    MessageDefParsingLevel& top = ctx.stack.back();
    if (top.isList()) {
        top.list->setElementTypeDef(type);
    } else {
        addTypedField(top, type, 0, false);
    }
}

void messageDefEndObject(void* user) {
    MessageDefParsingContext& ctx = contextOf(user);
    // Moved out before the pop, so the local level holds the definition until its parent or the
    // model has received it.
    MessageDefParsingLevel level = std::move(ctx.stack.back());
    ctx.stack.pop_back();
    // An empty stack means the closed object was a whole message. Records and lists never go to
    // the model directly, only as part of their message.
    if (ctx.stack.empty()) {
        // A second member of the same name is refused by the model; the first one stays.
        ctx.model->addMessageType(level.message.get());
        return;
    }
    attachToTop(ctx, level.record.get());
}

void messageDefStartArray(void* user) {
    MessageDefParsingContext& ctx = contextOf(user);
    // Refusing arrays here is what lets messageDefEndArray rely on a parent level after its pop.
    if (ctx.stack.empty()) {
        throwParsingError(formatText("unexpected json array %s: an object json value is expected",
                                     ctx.topMemberName.c_str()));
    }
    failIfListComplete(ctx.stack.back(), "array");
    MessageDefParsingLevel level;
    level.list = new ListTypeDefImpl(ctx.stack.back().memberName.c_str(), "", "");
    ctx.stack.push_back(std::move(level));
}

void messageDefEndArray(void* user) {
    MessageDefParsingContext& ctx = contextOf(user);
    MessageDefParsingLevel level = std::move(ctx.stack.back());
    ctx.stack.pop_back();
    attachToTop(ctx, level.list.get());
}

// The name is copied and kept until the value that follows it is read; the next name on the same
// level replaces it.
void messageDefFieldName(void* user, const char* name, std::size_t length) {
    MessageDefParsingContext& ctx = contextOf(user);
    if (ctx.stack.empty()) {
        ctx.topMemberName.assign(name, length);
    } else {
        ctx.stack.back().memberName.assign(name, length);
    }
}

// A string is a type specification, not data. The member price: "number[10]" becomes a number
// field with maximum size 10, while the entry "string[5]" inside an array makes a list of strings
// whose length of count is 5.
void messageDefString(void* user, uint32_t /*hash*/, const char* bytes, std::size_t length) {
    MessageDefParsingContext& ctx = contextOf(user);
    const std::string text(bytes, length);
    if (ctx.stack.empty()) {
        throwParsingError(formatText("unexpected root level string value <%s> ", text.c_str()));
    }
    MessageDefParsingLevel& top = ctx.stack.back();
    if (top.isList() && top.list->getElementTypeDef()) {
        throwParsingError(formatText(
            "unexpected json string value %s: type for the enclosing list type %s has already "
            "been defined",
            text.c_str(), top.list->getName().c_str()));
    }
    int size = -1;
    ErrorInfo specError;
    const std::string typeName = MessageConverter::parseSimpleTypeSpec(text, &size, &specError);
    // The error object decides, not the returned name, because an empty name also comes back for a
    // blank specification, which is then refused below as an unknown type.
    if (specError.hasError()) {
        throwParsingError(formatText("invalid simple type definition <%s>: %s", text.c_str(),
                                     specError.getErrorMessage().c_str()));
    }
    SimpleTypeDef* type = nullptr;
    if (typeName == "string") {
        type = SimpleTypeDef::STRING_TYPE();
    } else if (typeName == "number") {
        type = SimpleTypeDef::DECIMAL_TYPE();
    } else {
        const std::string& member = top.isList() ? top.list->getName() : top.memberName;
        throwParsingError(
            formatText("unexpected type name %s for %s", typeName.c_str(), member.c_str()));
    }
    if (top.isList()) {
        top.list->setElementTypeDef(type);
        // In a list, a size of 0 or a missing one leaves the length of count unset, whereas a
        // field is given the number as it is.
        if (size > 0) {
            top.list->setLengthOfCount(static_cast<unsigned>(size));
        }
    } else {
        addTypedField(top, type, size, true);
    }
}

// Only strings, objects and arrays describe types, so booleans, nulls and numbers stop the load:
// the text "number[8]" is accepted, a bare 8 is not.
void messageDefBoolean(void* /*user*/, int flag) {
    throwParsingError(formatText("unexpected boolean value %s", flag ? "true" : "false"));
}

void messageDefNull(void* /*user*/) {
    throwParsingError("unexpected null value");
}

void messageDefNumber(void* /*user*/, uint32_t /*hash*/, const char* first, std::size_t length,
                      const char* /*fraction*/, const char* /*exponent*/) {
    throwParsingError(formatText("unexpected number value %s", std::string(first, length).c_str()));
}

// Line of a byte offset (from 1), for error messages.
unsigned lineOf(const std::vector<char>& buffer, std::size_t offset) {
    // Limits the loop to the buffer, so an offset past the end yields the last line.
    if (offset > buffer.size()) {
        offset = buffer.size();
    }
    unsigned line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        line += buffer[i] == '\n';
    }
    return line;
}

// The reader's syntax errors name a byte position; turn it into a line of the file.
std::string withLocation(const std::string& message, const std::vector<char>& buffer,
                         const std::string& path, const MessageDefParsingContext& ctx) {
    // Must match the wording of the reader's syntax errors exactly. With any other text the
    // message is taken for one without a position and gets the member path instead of a line.
    static const char kNearPosition[] = "invalid message data near position ";
    if (message.compare(0, sizeof kNearPosition - 1, kNearPosition) == 0) {
        const long position = std::strtol(message.c_str() + sizeof kNearPosition - 1, nullptr, 10);
        return formatText("%s (in %s, line %u)", message.c_str(), path.c_str(),
                          lineOf(buffer, position < 0 ? 0 : static_cast<std::size_t>(position)));
    }
    return formatText("%s (in %s, at %s)", message.c_str(), path.c_str(), ctx.location().c_str());
}

void setDefinitionError(ErrorInfo* error, int code, std::string message) {
    error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
    error->setErrorCode(code);
    error->setErrorMessage(std::move(message));
}

void setDefinitionFileError(ErrorInfo* error, int code) {
    error->setDomain(ErrorInfo::ErrorDomain_POSIX);
    error->setErrorCode(code);
    error->setErrorMessage(std::strerror(code));
}

// Reads the whole file (a data file at most); false with the error filled.
bool readWholeFile(const char* path, std::vector<char>& buffer, ErrorInfo* error) {
    const platform::Result<std::string> text =
        platform::ReadFileLimited(path, platform::kMaxDataFileBytes);
    if (!text) {
        // A failure without a system code is reported as EIO, so that the error does not carry
        // code 0.
        setDefinitionFileError(error, text.error().code != 0 ? text.error().code : EIO);
        return false;
    }
    // An empty text comes from a read that succeeded, so there is no system code to pass on and
    // the error is one of message data.
    if (text->empty()) {
        setDefinitionError(
            error, VodavoZeverConstants::ERR_InvalidMessageData,
            formatText("message definition file %s is empty or could not be read whole", path));
        return false;
    }
    buffer.assign(text->begin(), text->end());
    return true;
}

}  // namespace

// Splits a specification into name and size, skipping blanks around both: " string [ 12 ]" gives
// "string" and 12, and "string" alone gives -1. A missing ] returns an empty name, fills the error
// if there is one and leaves size unchanged. The size pointer must not be null.
std::string MessageConverter::parseSimpleTypeSpec(const std::string& spec, int* size,
                                                  ErrorInfo* error) {
    const char* s = spec.c_str();
    const char* const end = s + spec.size();
    while (s < end && std::isspace(static_cast<unsigned char>(*s))) {
        ++s;
    }
    const char* const firstNonBlank = s;
    const char* nameEnd = s;
    while (nameEnd < end && *nameEnd != '[' &&
           !std::isspace(static_cast<unsigned char>(*nameEnd))) {
        ++nameEnd;
    }
    std::string name(s, nameEnd);
    s = nameEnd;
    while (s < end && std::isspace(static_cast<unsigned char>(*s))) {
        ++s;
    }
    if (s >= end || *s != '[') {
        *size = -1;
        return name;
    }
    ++s;
    char* after = nullptr;
    errno = 0;
    // Base 0 follows the C prefixes, so [0x10] means 16 and [010] means 8, not 10.
    long n = std::strtol(s, &after, 0);
    // Where long is wider than int, a plain cast could change the value; [3000000000] becomes
    // 2147483647 instead.
    if (n > INT_MAX) {
        n = INT_MAX;
    } else if (n < INT_MIN) {
        n = INT_MIN;
    }
    // Without digits strtol returns 0 and stays where it began, so "string[]" passes with size 0,
    // while "string[x]" stops at the x and fails the test for ].
    s = after;
    while (s < end && std::isspace(static_cast<unsigned char>(*s))) {
        ++s;
    }
    if (s >= end || *s != ']') {
        if (error) {
            error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
            error->setErrorCode(VodavoZeverConstants::ERR_UnexpectedError);
            error->setErrorMessage(formatText(
                "no matching ] while specifing size of a string type(%s)", firstNonBlank));
        }
        return std::string();
    }
    *size = static_cast<int>(n);
    return name;
}

// Reads the file, parses it into the shared model and then looks up the two head definitions. Each
// message enters the model as soon as its object closes, so a load that fails later leaves the
// earlier ones there.
bool MessageConverter::loadMessageDef(const char* path, ErrorInfo* error) {
    ErrorInfo local;
    ErrorInfo* err = error ? error : &local;
    const std::string pathText = path ? path : "";

    std::vector<char> buffer;
    if (!readWholeFile(pathText.c_str(), buffer, err)) {
        return false;
    }

    // Declared outside the try block so that its stack survives the exception and the handlers can
    // still name the member being read.
    MessageDefParsingContext ctx;
    ctx.handler =
        SimpleJsonHandler{messageDefStartObject, messageDefEndObject, messageDefStartArray,
                          messageDefEndArray,    messageDefFieldName, messageDefString,
                          messageDefBoolean,     messageDefNull,      messageDefNumber};
    ctx.model = m_messageDefs.get();
    try {
        const std::size_t end = JsonUtil::parseObjectFields(
            buffer.data(), buffer.size(), &ctx.handler, &ctx, kDefinitionFileOptions);
        if (end < buffer.size()) {
            // The reader stops without consuming a closing brace at the top level; reading on
            // from the same place would never end.
            setDefinitionError(err, VodavoZeverConstants::ERR_InvalidMessageData,
                               formatText("unexpected '}' at the top level (in %s, line %u)",
                                          pathText.c_str(), lineOf(buffer, end)));
            return false;
        }
    } catch (const JsonUtil::XParsingError& e) {
        // Two kinds of error arrive here: the reader's syntax errors, which get a line, and those
        // thrown by the callbacks, which get a member path.
        setDefinitionError(err, VodavoZeverConstants::ERR_InvalidMessageData,
                           withLocation(e.getErrorMessage(), buffer, pathText, ctx));
        return false;
    } catch (const ErrorInfo& e) {
        setDefinitionError(
            err, VodavoZeverConstants::ERR_InvalidMessageData,
            formatText("unexpected error occurred (in %s, at %s: %s)", pathText.c_str(),
                       ctx.location().c_str(), e.getErrorMessage().c_str()));
        return false;
    } catch (const std::exception& e) {
        setDefinitionError(err, VodavoZeverConstants::ERR_InvalidMessageData,
                           formatText("unexpected error occurred (in %s, at %s: %s)",
                                      pathText.c_str(), ctx.location().c_str(), e.what()));
        return false;
    }

    // Looked up only after the whole file is read, so the heads may stand anywhere in it.
    const MessageTypeDef* requestHead =
        m_messageDefs->getMessageDefByName(COMMON_REQUEST_HEAD_NAME);
    const MessageTypeDef* responseHead =
        m_messageDefs->getMessageDefByName(COMMON_RESPONSE_HEAD_NAME);
    if (!requestHead || !responseHead) {
        setDefinitionError(err, VodavoZeverConstants::ERR_UnexpectedError,
                           formatText("no message definition for %s or %s in file %s",
                                      COMMON_REQUEST_HEAD_NAME.c_str(),
                                      COMMON_RESPONSE_HEAD_NAME.c_str(), pathText.c_str()));
        return false;
    }
    // Set together and only once both are found; a failed load leaves the previous pointers as
    // they were. They point into the model, which has to outlive their use.
    m_requestHeadDef = requestHead;
    m_responseHeadDef = responseHead;
    return true;
}

}  // namespace kxl
