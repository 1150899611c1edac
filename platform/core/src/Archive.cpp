/*
 * Writes and reads a little-endian byte format of integers, floats and length-prefixed strings.
 * The writer appends to one buffer; the reader moves a position through its bytes, each read going
 * through Take, whose failure is sticky: after one short read the later ones fail too, so a caller
 * may check at the end of a group. Strings are CP932 in the bytes and UTF-8 for callers of the
 * String methods, while the BytesString methods leave out that conversion. Two helpers at the end
 * convert line ends to and from text mode.
 */
#include "platform/core/Archive.h"

#include <cstring>
#include <limits>

#include "platform/core/Text.h"

namespace platform {

namespace {

// size is at most 4, the room in bytes; higher bytes of value are dropped.
void AppendLittleEndian(std::string& out, uint32_t value, int size) {
    char bytes[4];
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    out.append(bytes, static_cast<size_t>(size));
}

uint32_t LittleEndian(const char* data, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        // Without the unsigned char step a byte from 0x80 up would be sign-extended and set all
        // higher bits.
        value |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    }
    return value;
}

}  // namespace

void ArchiveWriter::WriteInt32(int32_t value) {
    AppendLittleEndian(bytes_, static_cast<uint32_t>(value), 4);
}

void ArchiveWriter::WriteUInt8(uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
}

void ArchiveWriter::WriteFloat32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    AppendLittleEndian(bytes_, bits, 4);
}

// The prefix grows with the length: up to 254 takes one byte, up to 65533 takes 0xFF and two
// bytes, and more takes 0xFF, 0xFFFF and four bytes. So 300 is written as FF 2C 01. 65534 already
// takes the long form because 0xFFFE in the two-byte place is the reader's UTF-16 marker.
void ArchiveWriter::WriteLength(std::size_t length) {
    if (length < 0xFF) {
        AppendLittleEndian(bytes_, static_cast<uint32_t>(length), 1);
    } else if (length < 0xFFFE) {
        AppendLittleEndian(bytes_, 0xFF, 1);
        AppendLittleEndian(bytes_, static_cast<uint32_t>(length), 2);
    } else {
        AppendLittleEndian(bytes_, 0xFF, 1);
        AppendLittleEndian(bytes_, 0xFFFF, 2);
        AppendLittleEndian(bytes_, static_cast<uint32_t>(length), 4);
    }
}

void ArchiveWriter::WriteString(std::string_view utf8) {
    WriteBytesString(Utf8ToCp932Lossy(utf8));
}

void ArchiveWriter::WriteBytesString(std::string_view bytes) {
    WriteLength(bytes.size());
    bytes_.append(bytes);
}

// Hands out a pointer into the reader's own bytes, without copying. On failure the position stays
// where it was, and the read methods leave their output untouched.
bool ArchiveReader::Take(std::size_t size, const char** data) {
    if (failed_ || size > remaining()) {
        failed_ = true;
        return false;
    }
    *data = bytes_.data() + position_;
    position_ += size;
    return true;
}

bool ArchiveReader::ReadInt32(int32_t& out) {
    const char* data = nullptr;
    if (!Take(4, &data)) {
        return false;
    }
    out = static_cast<int32_t>(LittleEndian(data, 4));
    return true;
}

bool ArchiveReader::ReadUInt8(uint8_t& out) {
    const char* data = nullptr;
    if (!Take(1, &data)) {
        return false;
    }
    out = static_cast<uint8_t>(*data);
    return true;
}

bool ArchiveReader::ReadFloat32(float& out) {
    const char* data = nullptr;
    if (!Take(4, &data)) {
        return false;
    }
    const uint32_t bits = LittleEndian(data, 4);
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

// Reverses WriteLength. The marker is recognised only when the caller passes utf16 and it is still
// false, so the recursion goes one level deep; otherwise 0xFFFE is the plain length 65534.
bool ArchiveReader::ReadLength(std::size_t& length, bool* utf16) {
    const char* data = nullptr;
    if (!Take(1, &data)) {
        return false;
    }
    uint32_t value = LittleEndian(data, 1);
    if (value < 0xFF) {
        length = value;
        return true;
    }
    if (!Take(2, &data)) {
        return false;
    }
    value = LittleEndian(data, 2);
    if (value == 0xFFFE && utf16 != nullptr && !*utf16) {
        // The UTF-16 marker: the real prefix follows and counts 16-bit units.
        *utf16 = true;
        return ReadLength(length, utf16);
    }
    if (value < 0xFFFF) {
        length = value;
        return true;
    }
    if (!Take(4, &data)) {
        return false;
    }
    length = LittleEndian(data, 4);
    return true;
}

bool ArchiveReader::ReadBytesString(std::string& out) {
    bool utf16 = false;
    std::size_t length = 0;
    if (!ReadLength(length, &utf16)) {
        return false;
    }
    const std::size_t size = utf16 ? length * 2 : length;
    // Halving what remains instead of doubling the length keeps the test right even where the
    // product would wrap, and it comes before units is allocated.
    if (utf16 && length > remaining() / 2) {
        failed_ = true;
        return false;
    }
    const char* data = nullptr;
    if (!Take(size, &data)) {
        return false;
    }
    if (!utf16) {
        out.assign(data, size);
        return true;
    }
    std::u16string units(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) {
        units[i] = static_cast<char16_t>(LittleEndian(data + 2 * i, 2));
    }
    // UTF-16 text is brought to CP932 too, so callers get one encoding whichever form was stored.
    out = Utf8ToCp932Lossy(Utf16ToUtf8Lossy(units));
    return true;
}

bool ArchiveReader::ReadString(std::string& out) {
    std::string cp932;
    if (!ReadBytesString(cp932)) {
        return false;
    }
    out = Cp932ToUtf8Lossy(cp932);
    return true;
}

// Call this before allocating for a count that was read. With 39 bytes left and minBytes 4, a
// count of 9 fits and 10 fails the reader. A minBytes of 0 skips the size test and the division.
bool ArchiveReader::CountFits(int64_t count, std::size_t minBytes) {
    if (failed_ || count < 0 ||
        (minBytes > 0 && static_cast<uint64_t>(count) > remaining() / minBytes)) {
        failed_ = true;
        return false;
    }
    return true;
}

std::string ToTextMode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
        if (c == '\n') {
            out.push_back('\r');
        }
        out.push_back(c);
    }
    return out;
}

// Undoes ToTextMode: only a carriage return directly before a line feed is dropped, so a lone one
// survives and "\r\r\n" reads as "\r\n". The byte 0x1A ends the text, and whatever follows it is
// lost.
std::string FromTextMode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1A') {
            break;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;  // the pair reads as its line feed
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace platform
