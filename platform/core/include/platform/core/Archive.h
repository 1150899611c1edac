#pragma once
// The archive byte form of the chart engine's files (the chart log, the trend files): a stream of
// little-endian integers, floats, bytes and length-prefixed strings, written in one pass and read
// back with every read checked against the bytes left.
//
// Rules
// - Integers and floats are little-endian, floats IEEE 754 single precision.
// - A string is its length in bytes (one byte below 255; else 0xFF and a 16-bit length below
//   0xFFFE; else 0xFF, 0xFFFF and a 32-bit length) and then its bytes, without a terminator.
//   On disk the bytes are CP932; in memory strings are UTF-8: WriteString converts (a character
//   CP932 lacks becomes the replacement character), ReadString converts back. A prefix of 0xFF,
//   0xFFFE announces a UTF-16 string: a second prefix of the same form counts 16-bit units.
// - A reader never reads past its bytes: a read that does not fit fails, marks the reader failed
//   and leaves its output as it was; every later read fails too. Counts read from the data are
//   checked with CountFits before anything is allocated for them.
// - Text mode: a file written in text mode holds every byte 0x0A as 0x0D 0x0A; read back, the
//   pair becomes 0x0A again and a byte 0x1A ends the data. ToTextMode and FromTextMode do that
//   translation over whole byte strings.
// Plain logic, no Qt; any thread (one reader or writer per thread).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

class ArchiveWriter {
public:
    void WriteInt32(int32_t value);
    void WriteUInt8(uint8_t value);
    void WriteFloat32(float value);
    // A UTF-8 string, stored as CP932 with its length prefix.
    void WriteString(std::string_view utf8);
    // Bytes stored as they are, with the length prefix.
    void WriteBytesString(std::string_view bytes);

    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }
    void reserve(std::size_t size) { bytes_.reserve(size); }

private:
    void WriteLength(std::size_t length);
    std::string bytes_;
};

class ArchiveReader {
public:
    // Reads from bytes, which must outlive the reader.
    explicit ArchiveReader(std::string_view bytes) : bytes_(bytes) {}

    // Each read is true when it fitted; out is left unchanged otherwise.
    bool ReadInt32(int32_t& out);
    bool ReadUInt8(uint8_t& out);
    bool ReadFloat32(float& out);
    // A string converted from CP932 (or UTF-16) to UTF-8; bytes that are not CP932 become
    // U+FFFD.
    bool ReadString(std::string& out);
    // A string's bytes as stored (CP932), without conversion; a UTF-16 string converted to CP932.
    bool ReadBytesString(std::string& out);

    // True when count items of at least minBytes bytes each can still follow; a negative count
    // never fits. False marks the reader failed.
    bool CountFits(int64_t count, std::size_t minBytes);

    bool ok() const { return !failed_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    std::size_t position() const { return position_; }

private:
    bool Take(std::size_t size, const char** data);
    bool ReadLength(std::size_t& length, bool* utf16);
    std::string_view bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// The bytes as a text-mode stream writes them: each 0x0A preceded by 0x0D.
std::string ToTextMode(std::string_view bytes);
// The bytes as a text-mode stream reads them: 0x0D 0x0A becomes 0x0A, and the first 0x1A ends
// the data.
std::string FromTextMode(std::string_view bytes);

}  // namespace platform

#pragma GCC visibility pop
