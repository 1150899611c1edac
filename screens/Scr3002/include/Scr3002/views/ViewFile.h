// The user's view file and technical-set file as text: the ":"-joined name list, the settings
// block "[name_Start]" .. "[name_End]" of each name, and (views only) the trend-list block
// "[name_TrendList_Start]" .. "[name_TrendList_End]". Markers are found by plain search from the
// start of the text, the first occurrence counting; a missing end marker means the end of the
// text. Every line ends with CR LF. The callers read the whole file and write it back through a
// temporary file.
//
// Also the check of a name typed in the save dialogs.
//
// Qt-free; no state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scr3002 {

// The names joined with ":" (no trailing ":"), stored as the list value of section and key
// `list` ("ChartViewName" or "ChartTecName").
void SetNameList(std::string& text, std::string_view list, const std::vector<std::string>& names);

// The body of a name's settings block, or nothing when the start marker is missing.
bool BlockBody(std::string_view text, std::string_view name, std::string& body);

// The body of a view's trend-list block, or nothing when its start marker is missing.
bool TrendListBody(std::string_view text, std::string_view name, std::string& body);

// Saves the settings block of a name: the old block's body is handed to `write` (which updates
// it in place) and the block is put back where it stood, or appended at the end. With
// `trendList` (views), the old trend-list block is removed and, when the new list text is not
// empty, written at the same place (or at the end).
void PutBlocks(std::string& text, std::string_view name,
               const std::function<void(std::string& body)>& write, const std::string* trendList);

// Cuts a name's settings block (and, for views, its trend-list block): from the start marker up
// to and including the end marker; the line end after it stays. True when a start marker was
// found.
bool RemoveBlocks(std::string& text, std::string_view name, bool view);

// Renames in the name list (section and key `list`) and in every marker of the old name.
void RenameBlocks(std::string& text, std::string_view list, std::string_view oldName,
                  std::string_view newName, bool view);

enum class NameCheck { Ok, Empty, BadCharacter, TooLong };
// A typed name, trimmed of leading and trailing blanks into `name`: refused when empty, when it
// holds one of \ / : * ? < > | [ ] or ends with "_TrendList" (it would clash with the markers),
// or when it is longer than 32 CP932 bytes.
NameCheck CheckName(std::string_view typed, std::string& name);
// The characters a name may not hold, as the refusal names them.
inline constexpr std::string_view kBadNameCharacters = "\\/:*?<>|[]";

}  // namespace scr3002
