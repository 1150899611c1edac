#pragma once
// The code tables of Data/CodeInfo.dat: named groups of "code=text" lines that turn the codes of
// gateway replies into display texts (and, for the groups screens fill from combo boxes, texts
// back into codes).
//
// File format (UTF-8 text lines, each trimmed; empty lines ignored):
// - a line longer than one character that contains "#" starts a group named after the line
//   without its first character ("#売買" names the group 売買); a line holding only "#" is
//   ignored; a group name seen again replaces the earlier group;
// - inside a group, a line without "#" that contains "=" adds a code: the text before the first
//   "=" is the code, the rest its text; a later line with the same code replaces the earlier
//   text; the whole line is kept in the group's lines, in file order;
// - lines before the first group and lines without "=" are ignored.
//
// Lookups never fail: an absent group or code gives "-". The table is filled once and then only
// read; a lookup of two texts costs one hash of the pair, without allocation.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/TextMap.h"

#pragma GCC visibility push(default)

// String-keyed maps that also look up by std::string_view and const char*.
template <class Value>
using StringMap = platform::TextMap<Value>;

struct CodeInfoGroup {
    std::string name;
    StringMap<std::string> codes;    // code -> text
    std::vector<std::string> lines;  // every code line of the group, trimmed, in file order
};

class CodeInfoTable {
public:
    // The text every failed lookup gives.
    static const std::string kMissing;  // "-"

    // Reads the file; false (table left empty) when it cannot be opened.
    bool Load(const std::string& path);
    // Replaces the table with the groups of the text (the file's whole content).
    void Parse(std::string_view content);
    void Clear() {
        index_.clear();
        indexMask_ = 0;
        groups_.clear();
    }

    // The text of the code in the group; kMissing when the group or the code is absent.
    // The reference stays valid until the table is loaded again.
    const std::string& GetCodeToStr(std::string_view group, std::string_view code) const;
    // Replaces list with the group's lines; leaves it unchanged when the group is absent.
    void GetCodeList(std::string_view group, std::vector<std::string>& list) const;
    // The group, or null.
    const CodeInfoGroup* FindGroup(std::string_view group) const;
    std::size_t GroupCount() const { return groups_.size(); }

private:
    // Inline hash of short texts: the first and the last eight bytes and the length. Group
    // names and codes are short and differ there; equality still compares the whole texts.
    struct CodeKeyHash {
        static uint64_t Load8(const char* bytes) noexcept {
            uint64_t value;
            std::memcpy(&value, bytes, 8);
            return value;
        }
        static uint64_t Load4(const char* bytes) noexcept {
            uint32_t value;
            std::memcpy(&value, bytes, 4);
            return value;
        }
        // Fixed-size loads only (overlapping for in-between lengths), so the compiler keeps
        // them in registers.
        static uint64_t Fold(std::string_view text) noexcept {
            const char* p = text.data();
            const std::size_t n = text.size();
            uint64_t value;
            if (n >= 8)
                value = Load8(p) ^ std::rotl(Load8(p + n - 8), 29);
            else if (n >= 4)
                value = Load4(p) | (Load4(p + n - 4) << 32);
            else if (n > 0)
                value = (uint64_t{static_cast<unsigned char>(p[0])} << 16) |
                        (uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
                        static_cast<unsigned char>(p[n - 1]);
            else
                value = 0;
            return value ^ (uint64_t{n} << 59);
        }
        static uint64_t Mix(uint64_t x) noexcept {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdull;
            x ^= x >> 33;
            return x;
        }
        static uint64_t Of(std::string_view group, std::string_view code) noexcept {
            return Mix(Fold(group) * 0x9e3779b97f4a7c15ull + Fold(code));
        }
    };
    // Every (group, code) of every group in one open-addressed table, so a lookup is one hash
    // and, almost always, one slot: a power of two of slots (a mask, not a division, picks the
    // first), at most half of them used, each holding its key's hash to compare before the
    // texts. The views and the text point into the groups' own maps (their nodes never move).
    struct IndexSlot {
        uint64_t hash = 0;
        const std::string* text = nullptr;  // null: an empty slot
        std::string_view group;
        std::string_view code;
    };
    void RebuildIndex();

    StringMap<std::unique_ptr<CodeInfoGroup>> groups_;
    std::vector<IndexSlot> index_;  // empty, or a power of two of slots
    std::size_t indexMask_ = 0;
};

#pragma GCC visibility pop
