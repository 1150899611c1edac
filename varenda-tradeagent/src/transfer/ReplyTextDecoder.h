#pragma once
// Decodes the form-encoded text of a reply while its chunks arrive, on the UI thread.
//
// "%XY" becomes the byte 0xXY and "+" a blank, by the rules and with the error texts of
// StringUtil::urlDecode, so decoding a text in pieces, cut anywhere, gives what decoding it whole
// gives. Decoding as the bytes come spreads the work over the transfer and never holds the
// encoded text, which is up to three times as long as the decoded one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "transfer/ReplyBuffer.h"

namespace kxl {

class ErrorInfo;

class ReplyTextDecoder {
public:
    // Decodes the next bytes of the text. After an error the rest of the input is ignored.
    // False when the decoded text would exceed `limit` bytes or memory runs out; the text is
    // unusable then.
    bool append(const char* bytes, std::size_t size, std::size_t limit);
    // The input has ended. True when all of it decoded; otherwise *error (when given) gets
    // domain and code ERR_InvalidDataOfEncoding and a message naming the position of the '%' in
    // the input, as StringUtil::urlDecode reports them.
    bool finish(ErrorInfo* error) const;
    // The decoded text so far (not terminated; null when empty).
    const char* data() const { return text_.data(); }
    std::size_t size() const { return text_.size(); }
    // Forgets everything and frees the memory.
    void clear();

private:
    ReplyBuffer text_;
    std::string scratch_;  // one chunk's decoded bytes, reused
    char escape_[2] = {};  // digits after a '%' that a chunk boundary cut off
    std::size_t escapeSize_ = 0;
    bool inEscape_ = false;
    uint64_t escapeAt_ = 0;  // input position of that '%'
    uint64_t position_ = 0;  // input bytes seen
    const char* problem_ = nullptr;
    uint64_t problemAt_ = 0;
};

}  // namespace kxl
