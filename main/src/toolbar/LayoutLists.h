#pragma once
// The screen-layout lists of the toolbar's layout menu.
//
// System layouts come with the program in Data/SysLayout.dat: one per line; the first 30 columns
// are the menu text and the rest of the line is the layout's name (both trimmed); empty lines are
// skipped. Columns count as in the program's other fixed-column files: CP932 bytes, never
// splitting a character. The file may be UTF-8 or CP932; CP932 is converted.
// User layouts are the names in User/<login id>/Layout.dat, one per line in menu order, empty
// lines skipped.

#include <string>
#include <string_view>
#include <vector>

struct SystemLayout {
    std::string menuText;
    std::string name;
    friend bool operator==(const SystemLayout&, const SystemLayout&) = default;
};

inline constexpr std::size_t kSystemLayoutMenuColumns = 30;

std::vector<SystemLayout> ParseSystemLayouts(std::string_view fileText);
std::vector<std::string> ParseUserLayouts(std::string_view fileText);

// The lists of the files; a file that cannot be read gives an empty list.
std::vector<SystemLayout> LoadSystemLayouts(const std::string& path);
std::vector<std::string> LoadUserLayouts(const std::string& path);

// <install>/Data/SysLayout.dat, and <install>/User/<login id>/Layout.dat (empty when the login id
// is not a plain file name).
std::string SystemLayoutPath();
std::string UserLayoutListPath(std::string_view loginId);
