#pragma once
// Screen layouts as files: which screens were open where, one text line per window.
//
// A layout is two files: the data file (.dat) with one line per window and the settings file
// (.ini) where each screen keeps its own data in the section named by its line's key.
//
// Data file lines, in this order:
//   "00 0000 <left> <top> <right> <bottom> <show state> 0 "   the main window (normal rectangle)
//   "<key> <screen> <left> <top> <right> <bottom> <status> <active> <outside>"   one per screen
//   "#END"
// Reading skips empty lines and lines starting with '/', stops at "#END" (a file without it is
// read to its end) and reads each other line strictly: eight or nine whole decimal numbers
// (a missing ninth, the main window line's outside flag, is 0), a key of 0 or more and a screen
// number of 0 to 9999. Any other line is skipped and its reason kept; it never ends the read.
//
// File places (<app> = GetAppPath(), <id> = login id, <name> = layout name):
//   standard layout   <app>/User/<id>/<id>_ScreenLayoutinfo.dat and .ini
//   named layout      <app>/User/<id>/_<name>.dat and .ini
//   default folder    <app>/Data/<name>.dat and <name>_.ini
//   the default       <app>/Data/ScreenLayoutinfo1.dat and ScreenLayoutinfo1_.ini
// A login id or layout name becomes part of a path only when it is one plain file name
// (platform::IsSafePathComponent); otherwise there are no paths.
//
// Writing goes to a temporary file beside the target, renamed over it, so a crash leaves the old
// file or the new one, never half of one. Plain logic, no Qt; any thread.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/ui/Geometry.h"

// One line of a layout data file.
struct tagSCREENINFOITEM {
    std::string key;       // "%02d" of the line's number ("00" for the main window)
    std::string screenNo;  // "%04d" of the screen number ("0000" for the main window)
    platform::ui::Rect rect;
    int32_t status = 0;  // 3 maximised, 2 minimised, other normal
    int32_t reserved1 = 0;
    int32_t active = 0;   // 1: the screen was the active one
    int32_t outside = 0;  // 1: the screen floated outside the main window
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
    std::string iniPath;  // the layout's settings file; the screen's data is under key
};

struct ScreenLayoutPaths {
    std::string dataPath;
    std::string iniPath;
};

// The files of the standard layout (empty name) or a named one under User/<login id>; nothing
// when the login id or the name is not a plain file name.
std::optional<ScreenLayoutPaths> UserScreenLayoutPaths(std::string_view appPath,
                                                       std::string_view loginId,
                                                       std::string_view name);
// The files of a layout of the install's Data folder by name; nothing for an unsafe name.
std::optional<ScreenLayoutPaths> DataFolderScreenLayoutPaths(std::string_view appPath,
                                                             std::string_view name);
// The shipped default layout.
ScreenLayoutPaths DefaultScreenLayoutPaths(std::string_view appPath);

// Reads one line (without its line end; a trailing CR is ignored) into item (key, screen number,
// rectangle, status, active, outside). False with the reason in *error when the line is not one
// of the shapes above; item is then unchanged.
bool ParseScreenLayoutLine(std::string_view line, tagSCREENINFOITEM& item,
                           std::string* error = nullptr);

// The lines of a data file.
struct ScreenLayoutLines {
    std::vector<tagSCREENINFOITEM> items;  // in file order, iniPath set
    // One entry per skipped bad line: "<path>:<line number>: <reason>".
    std::vector<std::string> skipped;
};

// Reads a data file; every item gets iniPath. An error, naming the file and the cause, when the
// file cannot be read (ENOENT when it is missing) or is larger than a settings file may be.
platform::Result<ScreenLayoutLines> ReadScreenLayoutFile(const std::string& dataPath,
                                                         const std::string& iniPath);

// The main window line and a screen line as the data file has them (each ends in "\n").
std::string FormatScreenLayoutMainLine(const platform::ui::Rect& normal, int32_t showState);
std::string FormatScreenLayoutScreenLine(int number, std::string_view screenNo,
                                         const platform::ui::Rect& normal, int32_t showState,
                                         bool active, bool outside);
inline constexpr std::string_view kScreenLayoutEnd = "#END\n";

// Writes contents to a temporary file beside path and renames it over path; the folder is made
// when missing. False with the reason in *error; the old file is then untouched.
bool WriteFileReplacing(const std::string& path, std::string_view contents,
                        std::string* error = nullptr);
// Copies from to to unless to exists already (never overwrites, even racing another writer).
// False with the reason when nothing was copied because of an error; true when copied or when
// to was there.
bool CopyFileIfMissing(const std::string& from, const std::string& to,
                       std::string* error = nullptr);
