#pragma once
// Menu bars: named rows of screen buttons in the toolbar form. The shipped bars live in
// Data/MenuBar.dat, the user's own bars in User/<login id>/MenuBar.dat; both files have one form
// (UTF-8 text lines):
// - every line is trimmed; empty lines are ignored;
// - a line that holds "#" anywhere and is longer than one character starts a new bar, named by
//   the line without its first character ("#Trading" -> "Trading"; "#" alone starts nothing);
// - any other line is a menu code (a four-digit screen number of Data/Menu.dat) appended to the
//   bar opened last; codes before the first bar line belong to no bar and are ignored.
// The program writes the user file as "#" + name + "\n" and one code + "\n" per button, for each
// bar in order, through a temporary file renamed over the old one.
//
// Bars are plain values: the toolbar form and the menu-bar editor each hold their own copies.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

struct CMenuBarInfo {
    std::string name;
    std::vector<std::string> codes;
    friend bool operator==(const CMenuBarInfo&, const CMenuBarInfo&) = default;
};

using MenuBarList = std::vector<CMenuBarInfo>;

// The bars of a file's text (see above). Never fails.
MenuBarList ParseMenuBars(std::string_view text);
// The text the program writes for the bars.
std::string FormatMenuBars(const MenuBarList& bars);

// The bars of a file; a file that cannot be read gives no bars.
MenuBarList LoadMenuBarFile(const std::string& path);
// Writes the bars through a temporary file beside path and a rename. An error, with the reason,
// when it could not be written; the old file is then left as it was.
platform::Result<void> SaveMenuBarFile(const std::string& path, const MenuBarList& bars);

// The shipped bars' file: <install>/Data/MenuBar.dat.
std::string SystemMenuBarPath();
// The user's bars' file: <install>/User/<login id>/MenuBar.dat; empty when the login id is not a
// plain file name (the user then has no menu-bar file).
std::string UserMenuBarPath(std::string_view loginId);
