/*
 * Turns messages into frames and a byte stream back into messages. A frame is a 4-byte body
 * length, then the body: a type byte, a 2-byte number and the fields, each behind its own 2-byte
 * length, with integers low byte first. A one-field message holding "EUR" has a body of 3 + 2 + 3
 * = 8 bytes and takes 12 on the wire. DdeFieldCount() ties both directions together: the writer
 * refuses a wrong number of fields and the reader parses exactly that many.
 */
#include "platform/dde/DdeProtocol.h"

namespace platform::dde {
namespace {

void PutU16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

// The bytes are read as unsigned because a plain char may be signed: 0xff would become -1 and
// overwrite the high byte.
uint16_t GetU16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// Each byte is widened before the shift, as a top byte of 128 or more shifted by 24 would not fit
// an int.
uint32_t GetU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Checks neither the field count nor the sizes: the caller passes the right number of fields, each
// short enough for its 2-byte length.
void AppendUnchecked(std::string& out, DdeMessageType type, uint16_t number,
                     std::initializer_list<std::string_view> fields) {
    std::size_t body = 3;
    for (const auto& field : fields) {
        body += 2 + field.size();
    }
    out.reserve(out.size() + 4 + body);
    PutU32(out, static_cast<uint32_t>(body));
    out.push_back(static_cast<char>(type));
    PutU16(out, number);
    for (const auto& field : fields) {
        PutU16(out, static_cast<uint16_t>(field.size()));
        out.append(field);
    }
}

}  // namespace

// 0 marks an unknown type, which is how the reader recognises one.
std::size_t DdeFieldCount(DdeMessageType type) {
    switch (type) {
        case DdeMessageType::Connect:
            return 2;
        case DdeMessageType::Request:
        case DdeMessageType::AdviseStart:
        case DdeMessageType::AdviseStop:
        case DdeMessageType::Execute:
        case DdeMessageType::Reply:
            return 1;
        case DdeMessageType::Poke:
            return 2;
        case DdeMessageType::AdviseData:
            return 3;
    }
    return 0;
}

bool AppendDdeFrame(std::string& out, DdeMessageType type, uint16_t number,
                    const std::vector<std::string_view>& fields) {
    if (fields.size() != DdeFieldCount(type)) {
        return false;
    }
    // All fields are checked before anything is written, so on false out is unchanged and frames
    // already in it stay usable.
    std::size_t body = 3;
    for (const auto& field : fields) {
        if (field.size() > kMaxFieldLength) {
            return false;
        }
        body += 2 + field.size();
    }
    PutU32(out, static_cast<uint32_t>(body));
    out.push_back(static_cast<char>(type));
    PutU16(out, number);
    for (const auto& field : fields) {
        PutU16(out, static_cast<uint16_t>(field.size()));
        out.append(field);
    }
    return true;
}

// Unlike AppendDdeFrame(), this cuts a field that is too long to its first kMaxFieldLength bytes,
// so it has no failure to report.
void AppendDdeAdviseFrame(std::string& out, std::string_view topic, std::string_view item,
                          std::string_view value) {
    AppendUnchecked(out, DdeMessageType::AdviseData, kFormatText,
                    {topic.substr(0, kMaxFieldLength), item.substr(0, kMaxFieldLength),
                     value.substr(0, kMaxFieldLength)});
}

// A non-empty error_ makes every later next() fail too: after a bad frame the start of the
// following one is unknown. The text must therefore not be empty.
DdeFrameReader::Result DdeFrameReader::fail(std::string text) {
    error_ = std::move(text);
    return Result::Error;
}

DdeFrameReader::Result DdeFrameReader::next(DdeMessage* message) {
    if (!error_.empty()) {
        return Result::Error;
    }
    const std::size_t available = buffer_.size() - start_;
    if (available < 4) {
        return Result::NeedMore;
    }
    const char* frame = buffer_.data() + start_;
    const uint32_t length = GetU32(frame);
    // The smallest body is the type and number, 3 bytes. The upper bound stops a bad prefix from
    // making the reader wait for, and buffer, up to 4 GiB.
    if (length < 3 || length > kMaxFrameBody) {
        return fail("frame body of " + std::to_string(length) + " bytes is outside 3.." +
                    std::to_string(kMaxFrameBody));
    }
    // start_ has not moved, so the next call parses this frame from its beginning once more bytes
    // are fed.
    if (available - 4 < length) {
        return Result::NeedMore;
    }
    const char* body = frame + 4;
    const auto type = static_cast<DdeMessageType>(static_cast<unsigned char>(body[0]));
    const std::size_t count = DdeFieldCount(type);
    if (count == 0) {
        return fail("unknown message type " + std::to_string(static_cast<unsigned char>(body[0])));
    }
    DdeMessage parsed;
    parsed.type = type;
    parsed.number = GetU16(body + 1);
    std::size_t pos = 3;
    for (std::size_t i = 0; i < count; ++i) {
        // pos starts at 3 and grows only after a check against length, so this unsigned difference
        // cannot wrap. With the 8-byte body above, pos goes 3, 5, 8 and ends equal to length.
        if (length - pos < 2) {
            return fail("field " + std::to_string(i + 1) + " of " + std::to_string(count) +
                        " is missing from a " + std::to_string(length) + "-byte body");
        }
        const uint16_t size = GetU16(body + pos);
        pos += 2;
        if (size > kMaxFieldLength) {
            return fail("field " + std::to_string(i + 1) + " of " + std::to_string(size) +
                        " bytes exceeds the " + std::to_string(kMaxFieldLength) + "-byte limit");
        }
        if (length - pos < size) {
            return fail("field " + std::to_string(i + 1) + " of " + std::to_string(size) +
                        " bytes runs past its " + std::to_string(length) + "-byte body");
        }
        parsed.fields.emplace_back(body + pos, size);
        pos += size;
    }
    if (pos != length) {
        return fail(std::to_string(length - pos) + " bytes follow the last field");
    }
    start_ += 4 + length;
    // Consumed bytes are only skipped by start_. They are freed when the buffer runs empty or more
    // than 65536 have gathered, which avoids moving the remainder after every frame.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 65536) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    *message = std::move(parsed);
    return Result::Message;
}

}  // namespace platform::dde
