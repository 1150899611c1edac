#pragma once
// How this library's relaxed readings of UTF-8 (the JSON reader's strings, the non-validating
// decoders, the character count) take a multi-byte character. Its lead byte says how many bytes
// it has; the bytes after it are not decoded or checked for over-long forms, but a byte that is
// not a continuation byte (10xxxxxx) never becomes part of it: a quote, a backslash, a control
// character or any other ASCII byte is always read as itself, so a broken character can never
// swallow the structure of the text around it. A character whose lead byte is followed too soon
// by such a byte is broken: its lead byte and the continuation bytes before that byte are one
// ill-formed sequence, which the text conversions replace.

#include <cstddef>

namespace kxl::json_detail {

// Length of the UTF-8 sequence a lead byte 0x80 or above announces; 0 when it cannot lead.
inline size_t utf8SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    if ((lead & 0xFC) == 0xF8)
        return 5;
    if ((lead & 0xFE) == 0xFC)
        return 6;
    return 0;
}

// The bytes the character at `p` takes, whose lead byte announces `announced` bytes, when `left`
// bytes (at least one) remain from `p` on: `announced` when each byte after the lead is a
// continuation byte; otherwise fewer, the lead and the continuation bytes that follow it up to
// the first byte that is not one (a broken character) or up to the end of the text (a character
// cut short: the result is then `left`).
inline size_t utf8CharacterBytes(const unsigned char* p, size_t left, size_t announced) {
    const size_t limit = announced < left ? announced : left;
    size_t n = 1;
    while (n < limit && (p[n] & 0xC0) == 0x80)
        ++n;
    return n;
}

}  // namespace kxl::json_detail
