/*
 * Finds, reads, checks and writes the text files that hold a screen layout. A layout is a pair of
 * files, .dat for the lines and .ini for the forms' settings, and the path functions build the
 * pair for a user's folder, the data folder or the default. ReadScreenLayoutFile hands the lines
 * to ParseScreenLayoutLine and collects both the entries and the reasons for rejected lines, while
 * the Format functions write the fields in the same order. The functions that write make missing
 * folders first.
 */
#include "KXCommonLib/screens/ScreenLayout.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/core/AppPath.h"
#include "platform/core/Files.h"

namespace {

constexpr std::string_view kStandardLayoutSuffix = "_ScreenLayoutinfo";
constexpr std::string_view kDefaultLayoutName = "ScreenLayoutinfo1";
// A longer line is no layout line; reading it whole would only cost memory.
constexpr std::size_t kMaxLineBytes = 1024;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A path without a slash lies in the current folder. "/a" gives an empty folder, which
    // MakeFolders passes over.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Makes the folder and its missing parents.
bool MakeFolders(const std::string& folder, std::string* error) {
    std::string partial;
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        // "/a/b" is made as "", "/a" and "/a/b" in turn. The empty part is skipped, and a folder
        // that exists already gives EEXIST, which is no failure.
        partial = folder.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            if (error)
                *error = "cannot make folder " + partial + ": " + ErrnoText(errno);
            return false;
        }
        start = slash + 1;
    }
    return true;
}

std::string TwoDigits(int32_t value) {
    char text[16];
    // Pads but does not cut: 7 becomes "07" and 123 stays "123".
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string FourDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", value);
    return text;
}

}  // namespace

std::optional<ScreenLayoutPaths> UserScreenLayoutPaths(std::string_view appPath,
                                                       std::string_view loginId,
                                                       std::string_view name) {
    // The login id, and below the name, become parts of a path, so each is checked before it is
    // joined on.
    if (!platform::IsSafePathComponent(loginId))
        return std::nullopt;
    const std::string folder = platform::JoinPath(appPath, platform::kUserFolder, loginId);
    std::string base;
    // An empty name means the user's standard layout, which is named after the login id. A layout
    // named "morning" becomes "_morning.dat" and "_morning.ini".
    if (name.empty()) {
        base = std::string(loginId) + std::string(kStandardLayoutSuffix);
    } else {
        if (!platform::IsSafePathComponent(name))
            return std::nullopt;
        base = "_" + std::string(name);
    }
    const std::string stem = platform::JoinPath(folder, base);
    return ScreenLayoutPaths{stem + ".dat", stem + ".ini"};
}

std::optional<ScreenLayoutPaths> DataFolderScreenLayoutPaths(std::string_view appPath,
                                                             std::string_view name) {
    if (!platform::IsSafePathComponent(name))
        return std::nullopt;
    const std::string stem = platform::JoinPath(appPath, platform::kDataFolder, name);
    // The settings file has an extra underscore here, unlike in the user's folder: "A" gives
    // "A.dat" and "A_.ini".
    return ScreenLayoutPaths{stem + ".dat", stem + "_.ini"};
}

ScreenLayoutPaths DefaultScreenLayoutPaths(std::string_view appPath) {
    // Taken without a test, so kDefaultLayoutName has to stay a name that IsSafePathComponent
    // accepts.
    return *DataFolderScreenLayoutPaths(appPath, kDefaultLayoutName);
}

bool ParseScreenLayoutLine(std::string_view line, tagSCREENINFOITEM& item, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);

    // Starts as zeros, so a line of only eight fields leaves the ninth, outside, at 0.
    int32_t values[9] = {};
    int count = 0;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at == line.size())
            break;
        if (count == 9)
            return fail("more than nine fields");
        const char* begin = line.data() + at;
        const char* end = line.data() + line.size();
        // std::from_chars takes no plus sign, so one is stepped over: "+5" reads as 5. "+-5" and a
        // lone "+" are left as they are and fail below.
        const char* digits = begin + (*begin == '+' && end - begin > 1 && begin[1] != '-' ? 1 : 0);
        int32_t value = 0;
        const auto [next, code] = std::from_chars(digits, end, value);
        if (code == std::errc::result_out_of_range)
            return fail("field " + std::to_string(count + 1) + " is out of range");
        // The number has to run up to a blank or the end of the line, so "12x" is refused and not
        // read as 12.
        if (code != std::errc() || (next != end && *next != ' ' && *next != '\t'))
            return fail("field " + std::to_string(count + 1) + " is not a whole number");
        values[count++] = value;
        at = static_cast<std::size_t>(next - line.data());
    }
    if (count < 8)
        return fail("expected eight or nine numbers, found " + std::to_string(count));
    if (values[0] < 0)
        return fail("negative line number " + std::to_string(values[0]));
    if (values[1] < 0 || values[1] > 9999)
        return fail("screen number " + std::to_string(values[1]) + " is not 0 to 9999");

    // The item is filled only after every check has passed, so a rejected line leaves it
    // untouched.
    item.key = TwoDigits(values[0]);
    item.screenNo = FourDigits(values[1]);
    item.rect = {values[2], values[3], values[4], values[5]};
    item.status = values[6];
    item.active = values[7];
    item.outside = values[8];
    return true;
}

platform::Result<ScreenLayoutLines> ReadScreenLayoutFile(const std::string& dataPath,
                                                         const std::string& iniPath) {
    const platform::Result<std::string> read =
        platform::ReadFileLimited(dataPath, platform::kMaxSettingsFileBytes);
    if (!read)
        return read.error();
    ScreenLayoutLines result;
    const std::string& contents = *read;

    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < contents.size()) {
        std::size_t end = contents.find('\n', at);
        // A last line without a line break is read like the others.
        if (end == std::string::npos)
            end = contents.size();
        std::string_view line(contents.data() + at, end - at);
        at = end + 1;
        // Counted before blank and comment lines are skipped, so that the numbers in the skipped
        // list match the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '/')
            continue;
        if (line.substr(0, 4) == "#END")
            break;

        std::string reason;
        tagSCREENINFOITEM item;
        // The length is tested first, so an overlong line is not parsed at all. A rejected line is
        // noted and the ones after it are still read.
        if (line.size() > kMaxLineBytes)
            reason = "line longer than " + std::to_string(kMaxLineBytes) + " bytes";
        else if (ParseScreenLayoutLine(line, item, &reason)) {
            item.iniPath = iniPath;
            result.items.push_back(std::move(item));
            continue;
        }
        result.skipped.push_back(dataPath + ":" + std::to_string(lineNumber) + ": " + reason);
    }
    return result;
}

std::string FormatScreenLayoutMainLine(const platform::ui::Rect& normal, int32_t showState) {
    char line[128];
    // The main window has key 00 and screen number 0000. Only eight fields are written, and the
    // parser skips the blank before the line break.
    std::snprintf(line, sizeof line, "%s %s %d %d %d %d %d %d \n", "00", "0000", normal.left,
                  normal.top, normal.right, normal.bottom, showState, 0);
    return line;
}

std::string FormatScreenLayoutScreenLine(int number, std::string_view screenNo,
                                         const platform::ui::Rect& normal, int32_t showState,
                                         bool active, bool outside) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, " %d %d %d %d %d %d %d\n", normal.left, normal.top,
                  normal.right, normal.bottom, showState, active ? 1 : 0, outside ? 1 : 0);
    // The screen number is written as given, so it has to be digits for the line to be read back.
    // Screen 3, "0101", at 10, 20, 300, 400 with show state 1, active and inside, gives "03 0101
    // 10 20 300 400 1 1 0".
    return TwoDigits(number) + " " + std::string(screenNo) + numbers;
}

bool WriteFileReplacing(const std::string& path, std::string_view contents, std::string* error) {
    // MakeFolders has already filled in the error when it fails.
    if (!MakeFolders(FolderOf(path), error))
        return false;
    // Layouts are the user's own: readable by the user alone.
    const platform::Result<void> written =
        platform::WriteFileAtomically(path, contents, platform::FileAccess::OwnerOnly);
    if (!written && error)
        *error = written.error().message;
    return written.ok();
}

bool CopyFileIfMissing(const std::string& from, const std::string& to, std::string* error) {
    struct stat info {};
    // A file that is already there counts as success and is neither read nor changed, so settings
    // saved earlier outlive a fallback to the default layout.
    if (::stat(to.c_str(), &info) == 0)
        return true;
    const platform::Result<std::string> contents =
        platform::ReadFileLimited(from, platform::kMaxSettingsFileBytes);
    if (!contents) {
        if (error)
            *error = contents.error().message;
        return false;
    }
    if (!MakeFolders(FolderOf(to), error))
        return false;
    // Created only when missing, so a file another writer made meanwhile is kept.
    const platform::Result<bool> created =
        platform::CreateFileAtomically(to, *contents, platform::FileAccess::OwnerOnly);
    if (!created && error)
        *error = created.error().message;
    // Only the result is tested, not the bool it carries, so a call that succeeds without making
    // the file is a success as well.
    return created.ok();
}
