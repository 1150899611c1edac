// The chart settings text: lookup and replacement of single values by section and key.

#include "Scr3002/settings/ChartSettingsText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace scr3002 {
namespace {

// Reads and rewrites CRLF-separated settings text made of "[section]" headers and "key=value"
// lines. The getters go through one lookup that finds the section, then the key, then converts
// what follows up to the line end. Writing works in two ways: directly on a string, searching it
// again for each value, or through an editor that splits the text into segments of lines, indexes
// them by section and key, and joins them again on request. Both ways are meant to give the same
// text, so a change to the matching rules of one needs the same change in the other. Helpers
// convert colours and build key names.
constexpr std::string_view kLineEnd = "\r\n";

// Both fields are offsets into the text that was searched, so they stop being valid once that text
// is edited before them.
struct Section {
    size_t bodyStart;  // first character after the header's line
    size_t end;        // start of the next header line, or the end of the text
};

// Where the line after the one holding `pos` starts (the end of the text for the last line).
size_t NextLineStart(std::string_view text, size_t pos) {
    size_t found = FindText(text, kLineEnd, pos);
    return found == std::string_view::npos ? text.size() : found + kLineEnd.size();
}

// Whether pos is the start of a line.
bool AtLineStart(std::string_view text, size_t pos) {
    return pos == 0 || (pos >= 2 && text[pos - 2] == '\r' && text[pos - 1] == '\n');
}

// The header line "[name]" (a whole line), and the extent of its body. The header and the next
// header are searched for, not walked to line by line: a writer looks up hundreds of keys in one
// text.
std::optional<Section> FindSection(std::string_view text, std::string_view name) {
    std::string header = "[" + std::string(name) + "]";
    // Stepping by one character after a rejected hit lets the search go on past a "[name]" that
    // sits inside a value or has text after it. The first header that passes both tests wins, so
    // later sections of the same name are not reached.
    for (size_t line = FindText(text, header, 0); line != std::string_view::npos;
         line = FindText(text, header, line + 1)) {
        if (!AtLineStart(text, line))
            continue;
        size_t after = line + header.size();
        if (after != text.size() && text.compare(after, kLineEnd.size(), kLineEnd) != 0)
            continue;  // "[name]x" is not the header of name
        Section section{NextLineStart(text, line), text.size()};
        // In "[A]\r\n[B]\r\n" bodyStart is 5, and the search begins at 3, on the line end of
        // "[A]". It hits there, end becomes 5 and the body is empty. Starting at 5 would miss
        // "[B]" and let the section run on into its keys.
        if (section.bodyStart < text.size()) {
            // The next line that starts with "[" (the header's own line end is the first place
            // such a line can follow).
            const size_t next = FindText(text, "\r\n[", section.bodyStart - kLineEnd.size());
            if (next != std::string_view::npos)
                section.end = next + kLineEnd.size();
        }
        return section;
    }
    return std::nullopt;
}

// The start of the value of key within a section: the line that begins with key + "=".
std::optional<size_t> FindValue(std::string_view text, const Section& section,
                                std::string_view key) {
    // Only the tail is cut off, so offsets found in body are also valid in text, and a key of a
    // later section cannot match.
    const std::string_view body = text.substr(0, section.end);
    const std::string wanted = std::string(key) + "=";
    for (size_t at = FindText(body, wanted, section.bodyStart); at != std::string_view::npos;
         at = FindText(body, wanted, at + 1)) {
        // A hit in mid-line belongs to a longer key or to a value: looking for "Len=" also hits
        // "MaxLen=5", which is passed over here.
        if (AtLineStart(text, at))
            return at + wanted.size();
    }
    return std::nullopt;
}

// Gives the offset of the line end itself, so the value or line being measured excludes it; a last
// line without a line end runs to the end of the text.
size_t ValueEnd(std::string_view text, size_t start) {
    size_t end = FindText(text, kLineEnd, start);
    return end == std::string_view::npos ? text.size() : end;
}

// A missing section or key gives nullopt, while a line "key=" gives an empty string. The getters
// rely on that difference: the numeric and colour ones reject both, GetValueString accepts the
// empty value.
std::optional<std::string> Lookup(std::string_view section, std::string_view key,
                                  std::string_view text) {
    std::optional<Section> found = FindSection(text, section);
    if (!found)
        return std::nullopt;
    std::optional<size_t> start = FindValue(text, *found, key);
    if (!start)
        return std::nullopt;
    return std::string(text.substr(*start, ValueEnd(text, *start) - *start));
}

// Drops blanks inside the value as well as around it, so "- 5" becomes "-5" and atoi does not stop
// at the gap.
std::string WithoutBlanks(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c != ' ' && c != '\t')
            out += c;
    }
    return out;
}

}  // namespace

size_t FindText(std::string_view text, std::string_view what, size_t from) {
    // Without this test, text.size() - from would wrap round to a huge length. A start equal to
    // the size is allowed and simply finds nothing, unless what is empty.
    if (from > text.size())
        return std::string_view::npos;
    if (what.empty())
        return from;
    const void* at = memmem(text.data() + from, text.size() - from, what.data(), what.size());
    // memmem returns a pointer into the text, and subtracting text.data() makes the offset count
    // from the start of the text, not from the place where the search began.
    return at == nullptr ? std::string_view::npos
                         : static_cast<size_t>(static_cast<const char*>(at) - text.data());
}

// The fallback is stored first, so out is set even when the result is false. A value that is
// present but does not start with a number gives 0 and true, not the fallback.
bool GetValue(std::string_view section, std::string_view key, int fallback, std::string_view text,
              int& out) {
    out = fallback;
    std::optional<std::string> value = Lookup(section, key, text);
    if (!value || value->empty())
        return false;
    out = std::atoi(WithoutBlanks(*value).c_str());
    return true;
}

// The minimum serves both as the default and as the lower bound. A value below it is still stored:
// with minimum 1, "0.5" leaves 0.5 in out and returns false, so callers must check the result
// before relying on the bound.
bool GetValueFloat(std::string_view section, std::string_view key, int minimum,
                   std::string_view text, float& out) {
    out = static_cast<float>(minimum);
    std::optional<std::string> value = Lookup(section, key, text);
    if (!value || value->empty())
        return false;
    out = static_cast<float>(std::atof(WithoutBlanks(*value).c_str()));
    return out >= static_cast<float>(minimum);
}

bool GetValueString(std::string_view section, std::string_view key, std::string_view text,
                    std::string& out) {
    out.clear();
    std::optional<std::string> value = Lookup(section, key, text);
    if (!value)
        return false;
    out = *value;
    return true;
}

// True means only that the value was not empty; the form of the colour is not checked, and parts
// that cannot be read come out as 0.
bool GetColor(std::string_view section, std::string_view key, std::string_view text,
              ColorRef& out) {
    out = 0;
    std::optional<std::string> value = Lookup(section, key, text);
    if (!value || value->empty())
        return false;
    out = ConvertToRGB(*value);
    return true;
}

// Creates what is missing, section first and then key, and finally replaces the value in place.
// The rest of the line structure, including the order of keys, is left as it was.
void SetValue(std::string_view section, std::string_view key, std::string_view value,
              std::string& text) {
    std::optional<Section> found = FindSection(text, section);
    if (!found) {
        // A text whose last line has no line end gets one before the new header.
        if (!text.empty() && !text.ends_with(kLineEnd))
            text += kLineEnd;
        text += "[" + std::string(section) + "]" + std::string(kLineEnd);
        found = Section{text.size(), text.size()};
    }
    std::optional<size_t> start = FindValue(text, *found, key);
    if (!start) {
        // New keys go at the end of the section, just before the next header. In
        // "[A]\r\nx=1\r\n[B]\r\n", adding y to A inserts "y=\r\n" at 10, and start becomes 12,
        // right after the "=".
        size_t at = found->end;
        std::string line = std::string(key) + "=" + std::string(kLineEnd);
        // Only a section that reaches the end of the text can lack a line end. The insertion point
        // has to move past the one added here, or the new key would be glued to the previous line.
        if (at == text.size() && !text.empty() && !text.ends_with(kLineEnd)) {
            text += kLineEnd;
            at = text.size();
        }
        text.insert(at, line);
        start = at + key.size() + 1;
    }
    text.replace(*start, ValueEnd(text, *start) - *start, value);
}

SettingsTextEditor::SettingsTextEditor(std::string_view text) {
    Parse(text);
}

// Rebuilds everything from the text. The first segment holds lines that come before any header and
// stays empty when there are none; each later segment starts with its header line.
void SettingsTextEditor::Parse(std::string_view text) {
    segments_.assign(1, Segment{});
    sections_.clear();
    endsWithLineEnd_ = text.ends_with(kLineEnd);
    for (size_t line = 0; line < text.size();) {
        const size_t end = ValueEnd(text, line);
        const std::string_view content = text.substr(line, end - line);
        // Any line starting with "[" closes the previous section, as in FindSection, even if it
        // has no closing "]"; such a line just gets no entry in sections_. As emplace does not
        // overwrite an entry, a repeated name still leads to its first segment.
        if (content.starts_with('[')) {
            segments_.emplace_back();
            if (content.size() >= 2 && content.back() == ']')
                sections_.emplace(std::string(content.substr(1, content.size() - 2)),
                                  segments_.size() - 1);
        }
        segments_.back().lines.emplace_back(content);
        line = end == text.size() ? end : end + kLineEnd.size();
    }
}

void SettingsTextEditor::IndexKeys(Segment& segment) {
    segment.indexed = true;
    for (size_t i = 1; i < segment.lines.size(); ++i) {
        const std::string& line = segment.lines[i];
        const size_t equal = line.find('=');
        if (equal != std::string::npos)
            segment.keys.emplace(line.substr(0, equal), i);
    }
}

// Finds the segment of a section or appends a new one at the end. sections_ holds positions rather
// than references, so entries survive the growth of segments_. A new segment has only a header, so
// it counts as indexed at once.
SettingsTextEditor::Segment& SettingsTextEditor::SectionSegment(std::string_view section) {
    const auto found = sections_.find(std::string(section));
    if (found != sections_.end())
        return segments_[found->second];
    segments_.emplace_back();
    segments_.back().lines.push_back("[" + std::string(section) + "]");
    segments_.back().indexed = true;
    sections_.emplace(std::string(section), segments_.size() - 1);
    endsWithLineEnd_ = true;
    return segments_.back();
}

void SettingsTextEditor::SetValue(std::string_view section, std::string_view key,
                                  std::string_view value) {
    const auto breaksLines = [](std::string_view part) {
        return part.find_first_of("\r\n") != std::string_view::npos;
    };
    // These inputs do not fit the one-line-per-key model. With key "a=b", for instance, the index
    // would hold only "a" for a line "a=b=1". They are written through the string version and
    // parsed again, which costs a full pass over the text but keeps the result the same.
    if (key.empty() || key.front() == '[' || key.find('=') != std::string_view::npos ||
        breaksLines(key) || breaksLines(section) || breaksLines(value)) {
        std::string text = Text();
        scr3002::SetValue(section, key, value, text);
        Parse(text);
        return;
    }
    Segment& segment = SectionSegment(section);
    // Keys are indexed on the first write to a section, so sections that are never written cost no
    // indexing.
    if (!segment.indexed)
        IndexKeys(segment);
    std::string line = std::string(key) + "=" + std::string(value);
    const auto found = segment.keys.find(std::string(key));
    if (found != segment.keys.end()) {
        segment.lines[found->second] = std::move(line);
        return;
    }
    // The size before push_back is the position the new line is about to take, so this has to come
    // first.
    segment.keys.emplace(std::string(key), segment.lines.size());
    segment.lines.push_back(std::move(line));
    // A line added at the very end of the text brings its own line end, as in the string version.
    // Replacing the last line leaves the flag alone, so a text without a final line end keeps that
    // form.
    if (&segment == &segments_.back())
        endsWithLineEnd_ = true;
}

std::string SettingsTextEditor::Text() const {
    size_t size = 0;
    for (const Segment& segment : segments_) {
        for (const std::string& line : segment.lines)
            size += line.size() + kLineEnd.size();
    }
    std::string text;
    text.reserve(size);
    for (const Segment& segment : segments_) {
        for (const std::string& line : segment.lines) {
            text += line;
            text += kLineEnd;
        }
    }
    // The loop ends every line with a line end, so the last one is removed if the parsed text had
    // none. The empty test keeps the subtraction from wrapping when there are no lines.
    if (!endsWithLineEnd_ && !text.empty())
        text.resize(text.size() - kLineEnd.size());
    return text;
}

void SetValue(std::string_view section, std::string_view key, std::string_view value,
              SettingsTextEditor& text) {
    text.SetValue(section, key, value);
}

// Reads the three numbers after the first "(", ignoring what stands before it. Missing parts count
// as 0: "RGB(10,20)" gives 10, 20 and 0, because no "," follows 20 and next becomes npos. Text
// without "(" gives three zeros.
ColorRef ConvertToRGB(std::string_view text) {
    std::string plain = WithoutBlanks(text);
    // from is taken by value, so callers can pass the same variable as start and as next. Each
    // call leaves next after its separator, which is why the three calls must run in order.
    auto piece = [&](size_t from, char stop, size_t& next) {
        if (from == std::string::npos) {
            next = std::string::npos;
            return 0;
        }
        size_t end = plain.find(stop, from);
        next = end == std::string::npos ? std::string::npos : end + 1;
        std::string part = plain.substr(from, end == std::string::npos ? end : end - from);
        return std::atoi(part.c_str());
    };
    size_t open = plain.find('(');
    size_t next = open == std::string::npos ? std::string::npos : open + 1;
    int red = piece(next, ',', next);
    int green = piece(next, ',', next);
    int blue = piece(next, ')', next);
    return MakeRgb(red, green, blue);
}

// Red is taken from the lowest byte, then green, then blue: 0x204080 gives "RGB(128,64,32)".
// Masking keeps each part at three digits at most, so the longest result, 16 characters, fits the
// buffer.
std::string ConvertToString(ColorRef colour) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "RGB(%u,%u,%u)", colour & 0xff, (colour >> 8) & 0xff,
                  (colour >> 16) & 0xff);
    return buffer;
}

// Joins a prefix and a suffix, so orderLine 1 with side 3 gives "OrderSell_Settle". A side outside
// 1 to 4 is not an error and gives the prefix alone.
std::string GetFontKeyString(int orderLine, int side) {
    std::string prefix = orderLine != 0 ? "Order" : "Contract";
    switch (side) {
        case 1:
            return prefix + "Sell";
        case 2:
            return prefix + "Buy";
        case 3:
            return prefix + "Sell_Settle";
        case 4:
            return prefix + "Buy_Settle";
        default:
            return prefix;
    }
}

// The numbers have gaps, such as 3 to 7, and these give an empty view, so callers can test for an
// unknown kind with empty(). The views refer to string literals and stay valid for the whole run.
std::string_view GetJipyoEnglishName(int kind) {
    switch (kind) {
        case 0:
            return "GENERAL";
        case 1:
            return "GENERALVOL";
        case 2:
            return "MOVINGAVERAGE";
        case 8:
            return "FIBONACCI";
        case 10:
            return "ABRATIO";
        case 11:
            return "PSYCHOLOGYLINE";
        case 12:
            return "IGYUKRATE";
        case 13:
            return "BOLLINGERBAND";
        case 14:
            return "PARABOLICSAR";
        case 15:
            return "STDEV";
        case 16:
            return "VMAO";
        case 17:
            return "PIVOT";
        case 18:
            return "SONAR";
        case 19:
            return "OBV";
        case 20:
            return "VR";
        case 21:
            return "MEAMUL_INCLUDE";
        case 24:
            return "REVERSE";
        case 25:
            return "MACDOSC";
        case 26:
            return "STOCHASTICSLOW";
        case 27:
            return "DMI";
        case 28:
            return "RSI";
        case 29:
            return "ENVELOPE";
        case 30:
            return "STOCHASTICFAST";
        case 31:
            return "EQUALDIVIDED";
        case 32:
            return "ADX";
        case 33:
            return "MACD";
        case 34:
            return "TRIX";
        case 35:
            return "WILLIAMS";
        case 36:
            return "CCI";
        case 37:
            return "MAWEAVE";
        case 38:
            return "MFI";
        case 39:
            return "ROC";
        case 40:
            return "ADLINE";
        case 41:
            return "CO";
        case 47:
            return "EOM";
        case 50:
            return "DEMARK";
        case 52:
            return "CV";
        case 56:
            return "NVI";
        case 57:
            return "PVI";
        case 60:
            return "VOLUMEROC";
        case 70:
            return "PRICEMOVINGAVG";
        case 71:
            return "VOLUMEMOVINGAVG";
        case 72:
            return "RCI";
        case 73:
            return "EMA";
        case 74:
            return "AUTOTREND";
        case 75:
            return "HLBAND";
        default:
            return {};
    }
}

}  // namespace scr3002
