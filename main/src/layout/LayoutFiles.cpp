/*
 * Decides which layout names are acceptable and keeps the files behind them in step with the
 * dialog. The name check sees a name before it is stored; the list writer and the rename and
 * delete helpers then turn login id and name into paths, and give up without touching a file when
 * no path can be formed.
 */
#include "layout/LayoutFiles.h"

#include <cstdio>

#include "KXCommonLib/screens/ScreenLayout.h"
#include "platform/core/AppPath.h"
#include "platform/core/Text.h"

LayoutNameCheck CheckLayoutName(std::string_view name) {
    if (name.empty()) {
        return LayoutNameCheck::Empty;
    }
    if (name.find_first_of(kLayoutNameBadChars) != std::string_view::npos) {
        return LayoutNameCheck::BadCharacter;
    }
    // A control character (a pasted line break or tab) would break the one-name-per-line list.
    for (const char c : name) {
        // The cast matters for non-ASCII text: where char is signed, a UTF-8 byte such as 0xE3
        // would be -29, below 0x20, and Japanese names would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return LayoutNameCheck::BadCharacter;
        }
    }
    // The length is counted in CP932, not UTF-8: 16 kanji of two bytes make 32 and pass, 17 make
    // 34 and are too long.
    if (platform::Cp932ByteLength(name) > kLayoutNameLimit) {
        return LayoutNameCheck::TooLong;
    }
    return LayoutNameCheck::Ok;
}

std::string LayoutNameMessage(LayoutNameCheck check) {
    switch (check) {
        case LayoutNameCheck::Empty:
            return "レイアウト名を入力してください。";
        case LayoutNameCheck::BadCharacter:
            return "レイアウト名には次の文字は使えません：\n" + std::string(kLayoutNameBadChars);
        default:
            return {};
    }
}

bool WriteUserLayoutList(std::string_view appPath, std::string_view loginId,
                         const std::vector<std::string>& names) {
    if (!platform::IsSafePathComponent(loginId)) {
        return false;
    }
    std::string contents;
    for (const std::string& name : names) {
        contents += name;
        contents += '\n';
    }
    return WriteFileReplacing(platform::JoinPath(appPath, "User", loginId, "Layout.dat"), contents);
}

void RenameUserLayoutFiles(std::string_view appPath, std::string_view loginId,
                           std::string_view oldName, std::string_view newName) {
    const auto from = UserScreenLayoutPaths(appPath, loginId, oldName);
    const auto to = UserScreenLayoutPaths(appPath, loginId, newName);
    if (!from || !to) {
        return;
    }
    // The two renames are independent: a missing data file does not keep the ini file from moving.
    std::rename(from->dataPath.c_str(), to->dataPath.c_str());
    std::rename(from->iniPath.c_str(), to->iniPath.c_str());
}

void DeleteUserLayoutFiles(std::string_view appPath, std::string_view loginId,
                           std::string_view name) {
    const auto paths = UserScreenLayoutPaths(appPath, loginId, name);
    if (!paths) {
        return;
    }
    std::remove(paths->dataPath.c_str());
    std::remove(paths->iniPath.c_str());
}
