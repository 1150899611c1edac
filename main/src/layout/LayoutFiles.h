#pragma once
// The user's screen layouts as files: the name list User/<login id>/Layout.dat (one name per
// line, in menu order) and each layout's pair of files User/<login id>/_<name>.dat and .ini,
// which the screen manager writes and reads (KXCommonLib/screens/ScreenLayout.h).
//
// Layout names are trimmed, not empty, at most kLayoutNameLimit CP932 bytes (the width the files
// and the name field were made for), and hold none of the characters of kLayoutNameBadChars
// and no control character (which would break the one-name-per-line list).
// A name or login id becomes part of a path only when it is one plain file name.
// Plain logic, no Qt; UI thread (the callers).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kLayoutNameLimit = 32;
inline constexpr std::string_view kLayoutNameBadChars = "\\/:*?<>|";

enum class LayoutNameCheck { Ok, Empty, BadCharacter, TooLong };

// Checks a trimmed name.
LayoutNameCheck CheckLayoutName(std::string_view name);
// The message for a refused name ("" for Ok and for TooLong, which the name field prevents).
std::string LayoutNameMessage(LayoutNameCheck check);

// Writes the names, each followed by "\n", to User/<login id>/Layout.dat through a temporary
// file renamed over the old one. False (the old file stays) when the login id is not a plain
// file name or the file cannot be written.
bool WriteUserLayoutList(std::string_view appPath, std::string_view loginId,
                         const std::vector<std::string>& names);

// Renames the two files of a user layout; missing files and failures are ignored. Nothing
// happens when a name or the login id cannot be part of a path.
void RenameUserLayoutFiles(std::string_view appPath, std::string_view loginId,
                           std::string_view oldName, std::string_view newName);
// Deletes the two files of a user layout; failures are ignored.
void DeleteUserLayoutFiles(std::string_view appPath, std::string_view loginId,
                           std::string_view name);
