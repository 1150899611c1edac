/*
 * Turns the two layout files into lists for the toolbar menu. The path builders give the
 * locations, the loaders read the whole file, and the parsers walk its lines through one shared
 * helper, so parsing works on plain text without a disk. No state is kept between calls.
 */
#include "toolbar/LayoutLists.h"

#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

namespace {

// The file's text; empty when it cannot be read.
std::string ReadFile(const std::string& path) {
    return platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes).value_or({});
}

// The views passed to action point into text, so whatever is kept must be copied. Blank lines are
// passed on too, but a final newline adds no extra empty line.
template <class Action>
void ForEachLine(std::string_view text, Action action) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        action(line);
        start = end + 1;
    }
}

}  // namespace

std::vector<SystemLayout> ParseSystemLayouts(std::string_view fileText) {
    std::string utf8 = platform::IsValidUtf8(fileText) ? std::string(fileText)
                                                       : platform::Cp932ToUtf8Lossy(fileText);
    // A byte order mark left in place would count towards the first line's menu columns.
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0)
        utf8.erase(0, 3);
    std::vector<SystemLayout> layouts;
    ForEachLine(utf8, [&layouts](std::string_view line) {
        if (TrimBlanks(line).empty())
            return;
        // The limit is in CP932 bytes but menu.size() is in UTF-8 bytes: 15 two-byte kanji fill
        // the 30 columns and take 45 bytes here, so the name starts at byte 45.
        const std::string_view menu =
            platform::TruncateToCp932Bytes(line, kSystemLayoutMenuColumns);
        layouts.push_back(
            {std::string(TrimBlanks(menu)), std::string(TrimBlanks(line.substr(menu.size())))});
    });
    return layouts;
}

std::vector<std::string> ParseUserLayouts(std::string_view fileText) {
    std::vector<std::string> names;
    ForEachLine(fileText, [&names](std::string_view line) {
        const std::string_view name = TrimBlanks(line);
        if (!name.empty())
            names.emplace_back(name);
    });
    return names;
}

std::vector<SystemLayout> LoadSystemLayouts(const std::string& path) {
    return ParseSystemLayouts(ReadFile(path));
}

std::vector<std::string> LoadUserLayouts(const std::string& path) {
    // UserLayoutListPath gives an empty path for a login id it rejects, which ends here as an
    // empty list.
    return path.empty() ? std::vector<std::string>{} : ParseUserLayouts(ReadFile(path));
}

std::string SystemLayoutPath() {
    return platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, "SysLayout.dat");
}

std::string UserLayoutListPath(std::string_view loginId) {
    if (!platform::IsSafePathComponent(loginId))
        return {};
    return platform::JoinPath(platform::GetAppPath(), platform::kUserFolder, loginId, "Layout.dat");
}
