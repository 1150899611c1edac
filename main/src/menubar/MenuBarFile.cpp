/*
 * Converts menu bars between file text and lists in memory, and names the two files that hold
 * them. Loading is a size-limited read followed by ParseMenuBars; saving is FormatMenuBars
 * followed by a replacing write. No state is kept between calls, so each save passes the whole
 * list.
 */
#include "menubar/MenuBarFile.h"

#include "KXCommonLib/screens/ScreenLayout.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

namespace {

constexpr std::string_view kMenuBarFileName = "MenuBar.dat";

std::size_t LineCharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += platform::Utf8CharLength(text, i);
    return count;
}

}  // namespace

MenuBarList ParseMenuBars(std::string_view text) {
    MenuBarList bars;
    std::size_t start = 0;
    // The bound is inclusive because start can equal the size after a final newline: that pass
    // sees an empty line, and the next start of size + 1 ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        if (line.find('#') != std::string_view::npos && LineCharacterCount(line) > 1) {
            // The whole first character goes, even when the "#" stands later in the line: "A#B"
            // opens the bar "#B".
            const std::size_t first = platform::Utf8CharLength(line, 0);
            bars.push_back({std::string(line.substr(first)), {}});
        } else if (!bars.empty()) {
            bars.back().codes.emplace_back(line);
        }
    }
    return bars;
}

std::string FormatMenuBars(const MenuBarList& bars) {
    std::string text;
    for (const CMenuBarInfo& bar : bars) {
        // To read back the same, names must be non-empty and codes free of "#": an empty name
        // writes the line "#", which opens no bar.
        text += "#" + bar.name + "\n";
        for (const std::string& code : bar.codes)
            text += code + "\n";
    }
    return text;
}

MenuBarList LoadMenuBarFile(const std::string& path) {
    const platform::Result<std::string> contents =
        platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes);
    if (!contents)
        return {};
    return ParseMenuBars(*contents);
}

platform::Result<void> SaveMenuBarFile(const std::string& path, const MenuBarList& bars) {
    if (path.empty())
        return platform::Error{"the user has no folder for menu bars"};
    std::string error;
    if (!WriteFileReplacing(path, FormatMenuBars(bars), &error))
        return platform::Error{error};
    return {};
}

std::string SystemMenuBarPath() {
    return platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, kMenuBarFileName);
}

std::string UserMenuBarPath(std::string_view loginId) {
    // The login id becomes a folder name here; an unusable one gives the empty path that
    // SaveMenuBarFile answers with an error.
    if (!platform::IsSafePathComponent(loginId))
        return {};
    return platform::JoinPath(platform::GetAppPath(), platform::kUserFolder, loginId,
                              kMenuBarFileName);
}
