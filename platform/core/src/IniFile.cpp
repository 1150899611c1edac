#include "platform/core/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/core/Files.h"
#include "platform/core/Result.h"
#include "platform/core/Text.h"

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::mutex g_writeMutex;

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

enum class LineKind { Other, Section, Key };

struct Line {
    std::string text;  // without its line ending
    // "\r\n", "\n" or "\r"; for the last line also "" (the file ends without a break)
    std::string eol;
    LineKind kind = LineKind::Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed
};

// Classifies one line and fills its name and value.
void Classify(Line& line) {
    const std::string_view text = Trim(line.text);
    line.kind = LineKind::Other;
    line.name.clear();
    line.value.clear();
    if (text.empty() || text.front() == ';' || text.front() == '#') {
        return;
    }
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = std::string(Trim(text.substr(1, close - 1)));
        }
        return;
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    line.kind = LineKind::Key;
    line.name = std::string(Trim(text.substr(0, equals)));
    line.value = std::string(Trim(text.substr(equals + 1)));
}

// The parsed file. Lines keep their own endings so that untouched lines are written back as
// they were.
struct Document {
    bool existed = false;
    std::string content;  // the file as read
    std::string byteOrderMark;
    std::vector<Line> lines;

    // Line ending for new lines: that of the first line that has one; CRLF in a new
    // file.
    std::string NewLineEnding() const {
        for (const auto& line : lines) {
            if (HasEnding(line)) {
                return line.eol;
            }
        }
        return "\r\n";
    }

    static bool HasEnding(const Line& line) { return !line.eol.empty(); }

    // Gives the line at index an ending before a line is added after it: the last line of a
    // file may have none.
    void EndLine(size_t index, const std::string& eol) {
        if (!HasEnding(lines[index])) {
            lines[index].eol = eol;
        }
    }

    // Index of the first header of section, or npos.
    size_t FindSection(std::string_view section, size_t from = 0) const {
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section)) {
                return i;
            }
        }
        return std::string::npos;
    }

    // One past the last line belonging to the section whose header is at index header.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != LineKind::Section) {
            ++i;
        }
        return i;
    }

    const Line* FindKey(std::string_view section, std::string_view key) const {
        const size_t header = FindSection(section);
        if (header == std::string::npos) {
            return nullptr;
        }
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
            if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key)) {
                return &lines[i];
            }
        }
        return nullptr;
    }

    std::string Serialize() const {
        std::string out = byteOrderMark;
        for (const auto& line : lines) {
            out += line.text;
            out += line.eol;
        }
        return out;
    }
};

Line MakeLine(std::string text, std::string eol) {
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    Classify(line);
    return line;
}

// Reads and parses path. A missing file gives an empty document; an error when the file exists
// but cannot be read or is larger than a settings file may be.
Result<Document> Load(const std::string& path) {
    Document doc;
    Result<std::string> read = ReadFileLimited(path, kMaxSettingsFileBytes);
    if (!read) {
        if (read.error().code == ENOENT) {
            return doc;
        }
        return read.error();
    }
    doc.existed = true;
    doc.content = std::move(read).value();
    std::string_view rest = doc.content;
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        doc.byteOrderMark = kByteOrderMark;
        rest.remove_prefix(kByteOrderMark.size());
    }
    // One line per line break, and one after the last unless the file ends with a break. A
    // break is CR, LF or CRLF: a file edited on another system may end its lines with bare CRs,
    // and each of its lines is still a line of its own.
    doc.lines.reserve(
        static_cast<std::size_t>(std::count_if(rest.begin(), rest.end(),
                                               [](char c) { return c == '\n' || c == '\r'; })) +
        1);
    while (!rest.empty()) {
        const auto lineBreak = rest.find_first_of("\r\n");
        if (lineBreak == std::string_view::npos) {
            doc.lines.push_back(MakeLine(std::string(rest), ""));
            break;
        }
        const bool crlf = rest.substr(lineBreak, 2) == "\r\n";
        const std::size_t breakSize = crlf ? 2 : 1;
        doc.lines.push_back(MakeLine(std::string(rest.substr(0, lineBreak)),
                                     std::string(rest.substr(lineBreak, breakSize))));
        rest.remove_prefix(lineBreak + breakSize);
    }
    return doc;
}

// Replaces path with the document as a whole (a temporary file renamed over it), keeping the
// old file's permissions.
Result<void> Store(const std::string& path, const Document& doc) {
    return WriteFileAtomically(path, doc.Serialize());
}

// Hands a failure to a caller that asked for the reason in *error.
bool Report(const Result<void>& result, std::string* error) {
    if (!result && error) {
        *error = result.error().message;
    }
    return result.ok();
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

bool Refuse(std::string* error, std::string what) {
    if (error) {
        *error = std::move(what);
    }
    return false;
}

bool CheckSectionName(std::string_view section, std::string* error) {
    if (HasLineBreak(section) || section.find(']') != section.npos) {
        return Refuse(error, "section name cannot hold a line break or ']'");
    }
    return true;
}

bool CheckKeyName(std::string_view key, std::string* error) {
    const std::string_view name = Trim(key);
    if (name.empty() || HasLineBreak(key) || key.find('=') != key.npos || name.front() == '[' ||
        name.front() == ';' || name.front() == '#') {
        return Refuse(error, "key name \"" + std::string(key) + "\" cannot be stored");
    }
    return true;
}

// The leading integer of text, as the profile functions read it: blanks, optional sign,
// decimal digits; wraps modulo 2^32.
int32_t LeadingInteger(std::string_view text) {
    size_t i = text.find_first_not_of(kBlanks);
    if (i == std::string_view::npos) {
        return 0;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

namespace {

// The value of key in section as GetString reads it, from a parsed file (none: defaults).
std::string ValueOf(const Document* doc, std::string_view section, std::string_view key,
                    std::string_view defaultValue, std::size_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    section = Trim(section);
    key = Trim(key);
    std::string_view found;
    const Line* line = doc ? doc->FindKey(section, key) : nullptr;
    if (line) {
        found = line->value;
        if (found.size() >= 2 && (found.front() == '"' || found.front() == '\'') &&
            found.back() == found.front()) {
            found = found.substr(1, found.size() - 2);
        }
    } else {
        found = defaultValue;
        const auto last = found.find_last_not_of(kBlanks);
        found = last == std::string_view::npos ? std::string_view() : found.substr(0, last + 1);
    }
    return std::string(TruncateToCp932Bytes(found, bufferSize - 1));
}

int32_t IntegerOf(const Document* doc, std::string_view section, std::string_view key,
                  int32_t defaultValue) {
    const Line* line = doc ? doc->FindKey(Trim(section), Trim(key)) : nullptr;
    if (!line || line->value.empty()) {
        return defaultValue;
    }
    return LeadingInteger(line->value);
}

}  // namespace

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t bufferSize) const {
    if (bufferSize == 0) {
        return {};
    }
    const auto doc = Load(path_);
    return ValueOf(doc ? &*doc : nullptr, section, key, defaultValue, bufferSize);
}

int32_t IniFile::GetInt(std::string_view section, std::string_view key,
                        int32_t defaultValue) const {
    const auto doc = Load(path_);
    return IntegerOf(doc ? &*doc : nullptr, section, key, defaultValue);
}

IniFile::Reading IniFile::Read() const {
    Reading reading;
    if (auto doc = Load(path_)) {
        reading.parsed_ = std::make_shared<const Document>(std::move(doc).value());
    }
    return reading;
}

std::string IniFile::Reading::GetString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue,
                                        std::size_t bufferSize) const {
    return ValueOf(static_cast<const Document*>(parsed_.get()), section, key, defaultValue,
                   bufferSize);
}

int32_t IniFile::Reading::GetInt(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
    return IntegerOf(static_cast<const Document*>(parsed_.get()), section, key, defaultValue);
}

std::vector<std::string> IniFile::GetSectionNames() const {
    std::vector<std::string> names;
    const auto doc = Load(path_);
    if (!doc) {
        return names;
    }
    for (const auto& line : doc->lines) {
        if (line.kind != LineKind::Section) {
            continue;
        }
        bool seen = false;
        for (const auto& name : names) {
            seen = seen || SameName(name, line.name);
        }
        if (!seen) {
            names.emplace_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> IniFile::GetKeyNames(std::string_view section) const {
    section = Trim(section);
    std::vector<std::string> names;
    const auto doc = Load(path_);
    const size_t header = doc ? doc->FindSection(section) : std::string::npos;
    if (header == std::string::npos) {
        return names;
    }
    for (size_t i = header + 1, end = doc->SectionEnd(header); i < end; ++i) {
        const Line& line = doc->lines[i];
        if (line.kind != LineKind::Key) {
            continue;
        }
        bool seen = false;
        for (const auto& name : names) {
            seen = seen || SameName(name, line.name);
        }
        if (!seen) {
            names.emplace_back(line.name);
        }
    }
    return names;
}

namespace {

// Checks that section, key and value can be stored on one line.
bool CheckEntry(std::string_view section, std::string_view key, std::string_view value,
                std::string* error) {
    if (!CheckSectionName(section, error) || !CheckKeyName(key, error)) {
        return false;
    }
    if (HasLineBreak(value)) {
        return Refuse(error, "value of \"" + std::string(key) + "\" cannot hold a line break");
    }
    return true;
}

// Sets key in section of the document in memory, creating the section or the key as needed.
void SetEntry(Document& doc, std::string_view section, std::string_view key,
              std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    const std::string eol = doc.NewLineEnding();
    size_t header = doc.FindSection(section);
    if (header == std::string::npos) {
        // New section at the end, after a blank line when the file has content.
        if (!doc.lines.empty()) {
            doc.EndLine(doc.lines.size() - 1, eol);
            if (!Trim(doc.lines.back().text).empty()) {
                doc.lines.push_back(MakeLine("", eol));
            }
        }
        doc.lines.push_back(MakeLine("[" + std::string(section) + "]", eol));
        header = doc.lines.size() - 1;
    }
    const size_t end = doc.SectionEnd(header);
    size_t lastKey = header;
    for (size_t i = header + 1; i < end; ++i) {
        Line& line = doc.lines[i];
        if (line.kind != LineKind::Key) {
            continue;
        }
        if (SameName(line.name, key)) {
            // Keep the name as spelled in the file and the line's own ending.
            line = MakeLine(line.name + "=" + std::string(value), line.eol);
            return;
        }
        lastKey = i;
    }
    // A section with no keys gets its first key right after the header, before any comment or
    // blank lines that separate it from the next section.
    size_t insertAt = lastKey + 1;
    if (lastKey == header) {
        insertAt = header + 1;
        while (insertAt < end && !Trim(doc.lines[insertAt].text).empty() &&
               doc.lines[insertAt].kind == LineKind::Other) {
            ++insertAt;  // keep comments that directly follow the header with it
        }
    }
    doc.EndLine(insertAt - 1, eol);
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     MakeLine(std::string(key) + "=" + std::string(value), eol));
}

}  // namespace

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value,
                          std::string* error) {
    const Entry entry{std::string(section), std::string(key), std::string(value)};
    return WriteEntries({&entry, 1}, error);
}

bool IniFile::WriteEntries(std::span<const Entry> entries, std::string* error) {
    for (const Entry& entry : entries) {
        if (!CheckEntry(entry.section, entry.key, entry.value, error)) {
            return false;
        }
    }
    std::lock_guard lock(g_writeMutex);
    auto doc = Load(path_);
    if (!doc) {
        return Report(doc.error(), error);
    }
    for (const Entry& entry : entries) {
        SetEntry(*doc, entry.section, entry.key, entry.value);
    }
    // Values that are already there leave the file alone: a screen closed where it was opened
    // writes nothing (each rewrite waits for the disk).
    if (doc->existed && doc->Serialize() == doc->content) {
        return true;
    }
    return Report(Store(path_, *doc), error);
}

bool IniFile::WriteInt(std::string_view section, std::string_view key, int32_t value,
                       std::string* error) {
    return WriteString(section, key, std::to_string(value), error);
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key, std::string* error) {
    section = Trim(section);
    key = Trim(key);
    std::lock_guard lock(g_writeMutex);
    auto doc = Load(path_);
    if (!doc) {
        return Report(doc.error(), error);
    }
    const size_t header = doc->FindSection(section);
    if (header == std::string::npos) {
        return true;
    }
    bool changed = false;
    for (size_t i = doc->SectionEnd(header); i-- > header + 1;) {
        const Line& line = doc->lines[i];
        if (line.kind == LineKind::Key && SameName(line.name, key)) {
            doc->lines.erase(doc->lines.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    return !changed || Report(Store(path_, *doc), error);
}

bool IniFile::DeleteSection(std::string_view section, std::string* error) {
    section = Trim(section);
    std::lock_guard lock(g_writeMutex);
    auto doc = Load(path_);
    if (!doc) {
        return Report(doc.error(), error);
    }
    bool changed = false;
    for (size_t header = doc->FindSection(section); header != std::string::npos;
         header = doc->FindSection(section, header)) {
        const size_t end = doc->SectionEnd(header);
        doc->lines.erase(doc->lines.begin() + static_cast<std::ptrdiff_t>(header),
                         doc->lines.begin() + static_cast<std::ptrdiff_t>(end));
        changed = true;
    }
    return !changed || Report(Store(path_, *doc), error);
}

}  // namespace platform
