#pragma once
// Settings files in the classic "[section] / key=value" layout, with the semantics programs of
// this system were written against:
//
// - Section and key names compare without regard to ASCII case; blanks around names and values
//   are ignored, in the file and in the names every function is given; a value wrapped in one
//   pair of matching quotes (' or ") is read without them.
// - A read reports the default (with trailing blanks removed) when the file, the section or the
//   key is missing. The caller names the size of its buffer: the text read is cut to at most
//   bufferSize - 1 CP932 bytes, never inside a character.
// - Integers are read from the leading digits of the value (an optional sign, then digits; "12ab"
//   gives 12, "ab" gives 0); a missing or empty value gives the default.
// - With duplicate sections or keys the first one counts, for reading and for writing.
// - A line break is CR, LF or CRLF, whichever the file uses (a file edited on another system may
//   end its lines with bare CRs, or mix them); a break is never part of a name or value.
// - A write changes only the affected line: comments, unknown lines, blank lines, the order of
//   everything and each line's own line break survive. New sections go to the end of the file,
//   new keys after the last key of their section; a new line ends with the file's first line
//   break (CRLF in a file that has none), and a last line without a break gets that break before
//   a line is added after it. The new file is written to a temporary file in the same folder and
//   renamed over the old one, so a crash leaves either the old or the new file, never a
//   half-written one.
// - Lines starting with ';' or '#' are comments. Files are UTF-8; a leading byte-order mark is
//   skipped and kept.
// - A file larger than platform::kMaxSettingsFileBytes, or one that is not a regular file, is
//   not read: reads give the defaults and writes fail with the reason.
//
// Every operation opens the file afresh, as the profile functions do, so two IniFile objects on
// one path always agree. Writes within this process are serialised. Code that reads several keys
// in a row takes one reading of the file (Read) and asks it: the same answers, one open and parse.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

class IniFile {
public:
    // Buffer size that never cuts a value.
    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }

    // The value of key in section, or defaultValue (trailing blanks removed) when there is none;
    // cut to at most bufferSize - 1 CP932 bytes (empty for bufferSize 0).
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize = kUnlimited) const;

    // The leading integer of the value, or defaultValue when the key is missing or empty.
    // Digits beyond the range of int32_t wrap modulo 2^32.
    int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const;

    // The file as it is now, read and parsed once; its reads answer exactly as GetString and
    // GetInt would have at this moment. A file that cannot be read answers with the defaults.
    class Reading {
    public:
        std::string GetString(std::string_view section, std::string_view key,
                              std::string_view defaultValue,
                              std::size_t bufferSize = kUnlimited) const;
        int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const;

    private:
        friend class IniFile;
        std::shared_ptr<const void> parsed_;  // the parsed file; none when it could not be read
    };
    Reading Read() const;

    // Names of all sections, in file order, each once (first spelling).
    std::vector<std::string> GetSectionNames() const;
    // Names of the keys of section, in file order, each once; empty when the section is missing.
    std::vector<std::string> GetKeyNames(std::string_view section) const;

    // Sets key in section to value, creating the file, the section or the key as needed.
    // Fails (returns false, with the reason in *error when given) when the file cannot be read
    // or written, or when a name or value cannot be stored on one line: a line break in any of
    // them, a section name with ']', an empty key name or one holding '=' or starting with '['
    // or a comment mark.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                     std::string* error = nullptr);
    bool WriteInt(std::string_view section, std::string_view key, int32_t value,
                  std::string* error = nullptr);

    // One key to set by WriteEntries.
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    // Sets every entry, in order, as WriteString would, and rewrites the file once: a screen
    // that saves its whole window state costs one replacing write, not one per key. Nothing is
    // written when any entry cannot be stored.
    bool WriteEntries(std::span<const Entry> entries, std::string* error = nullptr);

    // Removes every line of key in section (duplicates included). A missing file, section or key
    // is not an error.
    bool DeleteKey(std::string_view section, std::string_view key, std::string* error = nullptr);

    // Removes the section: its header and every line up to the next section header. All
    // sections of that name go.
    bool DeleteSection(std::string_view section, std::string* error = nullptr);

private:
    std::string path_;
};

}  // namespace platform

#pragma GCC visibility pop
