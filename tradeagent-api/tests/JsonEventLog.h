#pragma once
// A SimpleJsonHandler for tests that records the reader's events as one line of text:
//   { } [ ] name:a str:text num:1.5(f1,e-) true false null
// For numbers, f<n>/e<n> give the offset of the fraction/exponent pointer from the first byte
// ('-' when null). Every string and number event also checks the reader's hash against a
// hash computed here over the delivered bytes.

#include <cstdint>
#include <string>

#include "tradeagent-api/JsonUtil.h"

namespace kxl::testing {

struct JsonEventLog {
    std::string events;
    bool hashesAgree = true;

    static const SimpleJsonHandler* handler();

    void add(const std::string& event) {
        if (!events.empty())
            events += ' ';
        events += event;
    }
};

// The string hash: h = h * 33 + byte, bytes taken as signed, from 0x539C1505.
uint32_t signedByteHash(const char* bytes, size_t length);
// The number hash: the same over unsigned bytes.
uint32_t unsignedByteHash(const char* bytes, size_t length);

// Parses one value with JsonUtil::parseOneJsonValue and returns the event log, or
// "error: <message>" when the reader throws.
std::string readEvents(const std::string& text, int options = 0);

}  // namespace kxl::testing
