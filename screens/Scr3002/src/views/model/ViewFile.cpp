// The blocks and the name list of the view and technical-set files.

#include "Scr3002/views/ViewFile.h"

#include "Scr3002/settings/ChartSettingsText.h"
#include "platform/core/Text.h"

namespace scr3002 {
// Named, not anonymous: the unity build puts this file beside others of the namespace.
namespace view_file {

// FindBlock skips this many characters after a start marker without checking what they are, so a
// start marker has to be followed by exactly this line end, as Block writes it.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMaxNameBytes = 32;

std::string Marker(std::string_view name, std::string_view tail) {
    return "[" + std::string(name) + std::string(tail) + "]";
}

// The span of one block: start marker at `start`, body from `bodyStart` to `bodyEnd`, block end
// (the end marker's line end included) at `end`.
struct Span {
    // npos means the block was not found; the other three offsets are then 0 and must not be used.
    std::size_t start = std::string::npos;
    std::size_t bodyStart = 0;
    std::size_t bodyEnd = 0;
    std::size_t end = 0;
};

// For "[A_Start]\r\nx=1\r\n[A_End]\r\n" and name A the result is start 0, bodyStart 11, bodyEnd 16
// and end 25.
Span FindBlock(std::string_view text, std::string_view name, std::string_view startTail,
               std::string_view endTail) {
    Span span;
    const std::string start = Marker(name, startTail);
    const std::string stop = Marker(name, endTail);
    span.start = FindText(text, start);
    if (span.start == std::string::npos)
        return span;
    // The clamp covers a text that stops right after the start marker, where the skipped line end
    // would lie past the end.
    span.bodyStart = std::min(text.size(), span.start + start.size() + kLineEnd.size());
    const std::size_t at = FindText(text, stop, span.start);
    if (at == std::string::npos) {
        // Without an end marker the block runs to the end of the text, and PutBlocks then replaces
        // all of that.
        span.bodyEnd = span.end = text.size();
    } else {
        // In "[A_Start][A_End]" the end marker is at 9 but bodyStart is 11; taking the larger
        // gives an empty body instead of a negative length that would wrap.
        span.bodyEnd = std::max(at, span.bodyStart);
        span.end = at + stop.size();
        if (text.substr(span.end, 2) == kLineEnd)
            span.end += 2;
    }
    return span;
}

// The body of a block, or nothing when its start marker is missing.
bool BodyOf(std::string_view text, std::string_view name, std::string_view startTail,
            std::string_view endTail, std::string& body) {
    const Span span = FindBlock(text, name, startTail, endTail);
    body.clear();
    if (span.start == std::string::npos)
        return false;
    body = text.substr(span.bodyStart, span.bodyEnd - span.bodyStart);
    return true;
}

// Cuts start marker through end marker, keeping the line end after it.
bool CutBlock(std::string& text, std::string_view name, std::string_view startTail,
              std::string_view endTail) {
    const std::string start = Marker(name, startTail);
    const std::string stop = Marker(name, endTail);
    const std::size_t at = FindText(text, start);
    if (at == std::string::npos)
        return false;
    const std::size_t end = FindText(text, stop, at);
    text.erase(at, end == std::string::npos ? std::string::npos : end + stop.size() - at);
    return true;
}

// The search resumes behind the inserted text, so it ends even when `to` contains `from` or equals
// it.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = FindText(text, from); at != std::string::npos;
         at = FindText(text, from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A body without a final line end gets one, so that the end marker starts a line of its own; an
// empty body puts the two markers on adjacent lines.
std::string Block(std::string_view name, std::string_view startTail, std::string_view endTail,
                  std::string body) {
    if (!body.empty() && !body.ends_with(kLineEnd))
        body += kLineEnd;
    return Marker(name, startTail) + std::string(kLineEnd) + body + Marker(name, endTail) +
           std::string(kLineEnd);
}

}  // namespace view_file

// Names A and B are stored as "A:B". RenameBlocks splits at the colon, so a name containing one
// would come back as two.
void SetNameList(std::string& text, std::string_view list, const std::vector<std::string>& names) {
    std::string value;
    for (std::size_t i = 0; i < names.size(); ++i)
        value += (i == 0 ? "" : ":") + names[i];
    SetValue(list, list, value, text);
}

// An empty block gives true with an empty body; a missing one gives false, and `body` is cleared
// then too.
bool BlockBody(std::string_view text, std::string_view name, std::string& body) {
    using namespace view_file;
    return BodyOf(text, name, "_Start", "_End", body);
}

bool TrendListBody(std::string_view text, std::string_view name, std::string& body) {
    using namespace view_file;
    return BodyOf(text, name, "_TrendList_Start", "_TrendList_End", body);
}

// `write` edits a copy of the old body, or an empty string for a new block, which is appended at
// the end. It must not change `text`, whose offsets are already taken. A null `trendList` leaves
// the trend block alone, an empty one removes it.
void PutBlocks(std::string& text, std::string_view name,
               const std::function<void(std::string& body)>& write, const std::string* trendList) {
    using namespace view_file;
    // Each block is replaced in one step, so the rest of a large file moves once per block.
    Span span = FindBlock(text, name, "_Start", "_End");
    std::string body;
    if (span.start != std::string::npos)
        body = text.substr(span.bodyStart, span.bodyEnd - span.bodyStart);
    else
        span.start = span.end = text.size();
    write(body);
    text.replace(span.start, span.end - span.start, Block(name, "_Start", "_End", std::move(body)));
    if (trendList == nullptr)
        return;
    // Searched only now, because the replacement above may have shifted the trend block.
    span = FindBlock(text, name, "_TrendList_Start", "_TrendList_End");
    if (span.start == std::string::npos)
        span.start = span.end = text.size();
    text.replace(span.start, span.end - span.start,
                 trendList->empty()
                     ? std::string()
                     : Block(name, "_TrendList_Start", "_TrendList_End", *trendList));
}

// The result speaks for the main block only; a missing trend block is no failure.
bool RemoveBlocks(std::string& text, std::string_view name, bool view) {
    using namespace view_file;
    const bool found = CutBlock(text, name, "_Start", "_End");
    if (view)
        CutBlock(text, name, "_TrendList_Start", "_TrendList_End");
    return found;
}

// `list`, `oldName` and `newName` must not point into `text`, which is changed while they are
// still in use.
void RenameBlocks(std::string& text, std::string_view list, std::string_view oldName,
                  std::string_view newName, bool view) {
    using namespace view_file;
    std::string value;
    if (GetValueString(list, list, text, value)) {
        std::vector<std::string> names;
        std::size_t from = 0;
        while (true) {
            const std::size_t colon = value.find(':', from);
            // For the last name `colon` is npos, and the huge count makes substr take the rest.
            names.push_back(value.substr(from, colon - from));
            if (colon == std::string::npos)
                break;
            from = colon + 1;
        }
        // Whole names are compared: renaming A to C turns "A:AB" into "C:AB".
        for (std::string& n : names) {
            if (n == oldName)
                n = newName;
        }
        SetNameList(text, list, names);
    }
    std::vector<std::string_view> tails = {"_Start", "_End"};
    if (view) {
        tails.push_back("_TrendList_Start");
        tails.push_back("_TrendList_End");
    }
    // Replacing the complete marker, brackets included, leaves the blocks of longer names and
    // mentions inside bodies as they are.
    for (std::string_view tail : tails)
        ReplaceAll(text, Marker(oldName, tail), Marker(newName, tail));
}

// `name` receives the trimmed text whatever the verdict; the first failing check decides it.
NameCheck CheckName(std::string_view typed, std::string& name) {
    using namespace view_file;
    const std::size_t first = typed.find_first_not_of(" \t\r\n");
    const std::size_t last = typed.find_last_not_of(" \t\r\n");
    name = first == std::string_view::npos ? std::string()
                                           : std::string(typed.substr(first, last - first + 1));
    if (name.empty())
        return NameCheck::Empty;
    // A block named "A_TrendList" would have the start marker "[A_TrendList_Start]", the same as
    // the trend block of A.
    if (name.find_first_of(kBadNameCharacters) != std::string::npos || name.ends_with("_TrendList"))
        return NameCheck::BadCharacter;
    // The limit counts CP932 bytes, not characters: 16 double-byte characters make 32 and pass, 17
    // make 34 and fail.
    if (platform::Cp932ByteLength(name) > kMaxNameBytes)
        return NameCheck::TooLong;
    return NameCheck::Ok;
}

}  // namespace scr3002
