/*
 * Turns the JSON reader's callbacks into one line of text that tests can compare. readEvents
 * passes the parser a static callback table and a JsonEventLog as the user pointer; the callbacks
 * cast that pointer back and append a word each. A wrong hash or a missing terminator only clears
 * a flag, which readEvents looks at after the parse has returned normally.
 */
#include "JsonEventLog.h"

namespace kxl::testing {
namespace {

// Valid only while the user pointer given to the parser is a JsonEventLog, as the cast checks
// nothing.
JsonEventLog& log(void* user) {
    return *static_cast<JsonEventLog*>(user);
}

std::string offset(const char* first, const char* pointer) {
    return pointer ? std::to_string(pointer - first) : std::string("-");
}

// The entries are positional, so their order must follow the members of SimpleJsonHandler.
const SimpleJsonHandler kHandler = {
    [](void* u) { log(u).add("{"); },
    [](void* u) { log(u).add("}"); },
    [](void* u) { log(u).add("["); },
    [](void* u) { log(u).add("]"); },
    [](void* u, const char* name, size_t length) {
        // Name events carry no hash; just the zero byte the reader must leave after the name is
        // checked.
        if (name[length] != '\0')
            log(u).hashesAgree = false;
        log(u).add("name:" + std::string(name, length));
    },
    [](void* u, uint32_t hash, const char* bytes, size_t length) {
        if (bytes[length] != '\0' || hash != signedByteHash(bytes, length)) {
            log(u).hashesAgree = false;
        }
        log(u).add("str:" + std::string(bytes, length));
    },
    [](void* u, int flag) { log(u).add(flag ? "true" : "false"); },
    [](void* u) { log(u).add("null"); },
    [](void* u, uint32_t hash, const char* first, size_t length, const char* fraction,
       const char* exponent) {
        // Numbers are checked by hash alone; no terminator is expected after their bytes.
        if (hash != unsignedByteHash(first, length))
            log(u).hashesAgree = false;
        log(u).add("num:" + std::string(first, length) + "(f" + offset(first, fraction) + ",e" +
                   offset(first, exponent) + ")");
    },
};

}  // namespace

const SimpleJsonHandler* JsonEventLog::handler() {
    return &kHandler;
}

uint32_t signedByteHash(const char* bytes, size_t length) {
    uint32_t h = 0x539C1505u;
    for (size_t i = 0; i < length; ++i) {
        // Going through int8_t extends the sign: byte 0xE9 adds -23 modulo 2^32, where the
        // unsigned version adds 233. The two hashes agree on plain ASCII.
        h = h * 33u + static_cast<uint32_t>(static_cast<int8_t>(bytes[i]));
    }
    return h;
}

uint32_t unsignedByteHash(const char* bytes, size_t length) {
    uint32_t h = 0x539C1505u;
    for (size_t i = 0; i < length; ++i)
        h = h * 33u + static_cast<unsigned char>(bytes[i]);
    return h;
}

std::string readEvents(const std::string& text, int options) {
    JsonEventLog log;
    try {
        JsonUtil::parseOneJsonValue(text.data(), text.size(), JsonEventLog::handler(), &log,
                                    options);
    } catch (const JsonUtil::XParsingError& e) {
        // Events gathered before the error are dropped, so a failing text yields just the message.
        return std::string("error: ") + e.getErrorMessage();
    }
    // The prefix makes the comparison with the expected events fail while still showing them.
    if (!log.hashesAgree)
        return "hash mismatch: " + log.events;
    return log.events;
}

}  // namespace kxl::testing
