/*
 * Decodes percent-escapes one input byte at a time, keeping its state between calls so that a
 * chunk may end inside an escape. Each append collects decoded bytes in a scratch string and
 * passes them to the text buffer in one go. The first bad escape is remembered and stops decoding;
 * finish, called after the last chunk, turns it into an error.
 */
#include "transfer/ReplyTextDecoder.h"

#include "platform/core/HexDigit.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

const char* const kTooFewBytes = "invalid text for URL encoding(too few bytes), near position ";
const char* const kNotHex = "invalid text for URL encoding, near position ";

}  // namespace

bool ReplyTextDecoder::append(const char* bytes, std::size_t size, std::size_t limit) {
    scratch_.clear();
    for (std::size_t i = 0; i < size && problem_ == nullptr; ++i) {
        const char c = bytes[i];
        if (inEscape_) {
            // Every escape passes through here, cut or not: if one chunk ends in "%4" and the next
            // starts with "1", the second call completes the pair.
            escape_[escapeSize_++] = c;
            if (escapeSize_ == 2) {
                const int high = platform::HexDigitValue(escape_[0]);
                const int low = platform::HexDigitValue(escape_[1]);
                if (high < 0 || low < 0) {
                    problem_ = kNotHex;
                    problemAt_ = escapeAt_;
                } else {
                    // For "%41" this is 4 * 16 + 1 = 65, the letter A.
                    scratch_.push_back(static_cast<char>(high * 16 + low));
                }
                inEscape_ = false;
                escapeSize_ = 0;
            }
        } else if (c == '%') {
            inEscape_ = true;
            // Counted from the start of the whole input: a '%' at index 3 of a chunk that follows
            // 100 bytes is at 103.
            escapeAt_ = position_ + i;
        } else {
            scratch_.push_back(c == '+' ? ' ' : c);
        }
    }
    position_ += size;
    return text_.append(scratch_.data(), scratch_.size(), limit);
}

bool ReplyTextDecoder::finish(ErrorInfo* error) const {
    const char* problem = problem_;
    uint64_t at = problemAt_;
    // A bad escape found earlier takes precedence over one cut off by the end of the input.
    if (problem == nullptr && inEscape_) {
        problem = kTooFewBytes;
        at = escapeAt_;
    }
    if (problem == nullptr) {
        return true;
    }
    if (error != nullptr) {
        error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
        error->setErrorCode(VodavoZeverConstants::ERR_InvalidDataOfEncoding);
        error->setErrorMessage(problem + StringUtil::format("%u", static_cast<unsigned>(at)));
    }
    return false;
}

void ReplyTextDecoder::clear() {
    text_.clear();
    // Swapping with an empty string gives the storage back, whereas clear() could keep it.
    std::string().swap(scratch_);
    escapeSize_ = 0;
    inEscape_ = false;
    escapeAt_ = 0;
    position_ = 0;
    problem_ = nullptr;
    problemAt_ = 0;
}

}  // namespace kxl
