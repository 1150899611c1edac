/*
 * Reads and writes one user's settings as INI files. A load uses the file in the user's folder if
 * it exists and the file of the same name in the data folder if not, except for sounds, which fall
 * back on the master data. Saves go only to the user's folder, through a SettingsWriter that stops
 * at the first failure and returns it. The folder is named by the login id; with an id that cannot
 * name one, loads use the fallback and saves return an error.
 */
#include "KXBizManager/login/UserSettingsFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "KXCommonLib/theme/ThemeTables.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"

namespace {

constexpr std::string_view kMainEnv = "MainEnv";
constexpr std::string_view kOrderQtyButton = "OrderQtyButton";
constexpr std::string_view kSoundInfo = "SoundInfo";
constexpr std::string_view kUserLogFolder = "Log";

// Buffer sizes of the text values: the longest text read is one byte less.
constexpr std::size_t kTextBuffer = 512;
// Leaves room for 127 flags, so items after the 127th keep their state when the flags are loaded.
constexpr std::size_t kDDEItemBuffer = 128;

constexpr std::string_view kPlusRow = "ORDER_PLUS_BUTTON";
constexpr std::string_view kMultiplyRow = "ORDER_MULTIPLY_BUTTON";
constexpr int32_t kDefaultOrderQtyButtonCount = 4;

// Only the value 1 means true; a 2 reads as false. The USE values of button rows and sounds
// differ: there anything but 0 is on.
bool IsOne(const platform::IniFile& file, std::string_view section, std::string_view key,
           bool defaultValue) {
    return file.GetInt(section, key, defaultValue ? 1 : 0) == 1;
}

// The leading decimal number of text, held at the limits of the 32-bit range.
int32_t ReadLong(const std::string& text) {
    errno = 0;
    // strtoll stops at the first character that is no digit and holds values beyond 64 bits at its
    // own limits; the clamp then narrows to 32 bits. "12abc" gives 12, an empty text 0 and
    // "4294967295" gives 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// The five keyed sounds of a CSoundInfo, in file order.
struct SoundEntry {
    const char* key;
    bool CSoundInfo::*use;
    std::string CSoundInfo::*file;
};
// Loading and saving both loop over this table, so a further sound needs only its members and a
// row here. The keys are the names used in the users' files, not positions: changing one would cut
// off the values already saved under it.
constexpr SoundEntry kSoundEntries[] = {
    {"0", &CSoundInfo::newOrderSoundUse, &CSoundInfo::newOrderSoundFile},
    {"5", &CSoundInfo::changeSoundUse, &CSoundInfo::changeSoundFile},
    {"4", &CSoundInfo::cancelSoundUse, &CSoundInfo::cancelSoundFile},
    {"2", &CSoundInfo::fillSoundUse, &CSoundInfo::fillSoundFile},
    {"8", &CSoundInfo::rejectedSoundUse, &CSoundInfo::rejectedSoundFile},
};

// Writes keys one by one into a user file until the first failure, which it keeps.
class SettingsWriter {
public:
    // Without a path the file object gets an empty name, but the error is set at once, and Int and
    // Text do nothing while an error is held.
    explicit SettingsWriter(const std::optional<std::string>& path, std::string_view loginId)
        : file_(path.value_or(std::string())) {
        if (!path) {
            result_ = platform::Error{"the login id \"" + std::string(loginId) +
                                      "\" cannot name a user folder; settings are not saved"};
        }
    }

    void Int(std::string_view section, std::string_view key, int32_t value) {
        std::string error;
        if (result_.ok()) {
            Check(file_.WriteInt(section, key, value, &error), error);
        }
    }
    void Flag(std::string_view section, std::string_view key, bool value) {
        Int(section, key, value ? 1 : 0);
    }
    void Text(std::string_view section, std::string_view key, std::string_view value) {
        std::string error;
        if (result_.ok()) {
            Check(file_.WriteString(section, key, value, &error), error);
        }
    }
    // Callable only on a moved writer, as in std::move(w).Result(), because it moves the outcome
    // out. It is therefore the last call on a writer.
    platform::Result<void> Result() && { return std::move(result_); }

private:
    // Keeps the error that stops all later writes. Keys written before it are not rolled back.
    void Check(bool written, const std::string& error) {
        if (!written) {
            result_ = platform::Error{"cannot save " + file_.path() + ": " + error};
        }
    }

    platform::IniFile file_;
    platform::Result<void> result_;
};

// COUNT is held between 0 and kMaxOrderQtyButtons, so a damaged file cannot ask for a negative or
// huge row: -3 gives no buttons. A button without a value reads as 0. With neither USE nor COUNT
// in the file, the row is off and has four zeros.
void ReadButtonRow(const platform::IniFile& file, std::string_view section, bool& use,
                   std::vector<int32_t>& values) {
    use = file.GetInt(section, "USE", 0) != 0;
    const int32_t count = std::clamp(file.GetInt(section, "COUNT", kDefaultOrderQtyButtonCount), 0,
                                     kMaxOrderQtyButtons);
    values.clear();
    for (int32_t i = 0; i < count; ++i) {
        values.push_back(file.GetInt(section, std::to_string(i), 0));
    }
}

// COUNT is what ends a row for the reader. After a row shrinks from four values to two, the old
// keys "2" and "3" may remain in the file, but ReadButtonRow stops before them.
void WriteButtonRow(SettingsWriter& writer, std::string_view section, bool use,
                    const std::vector<int32_t>& values) {
    writer.Flag(section, "USE", use);
    writer.Int(section, "COUNT", static_cast<int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        writer.Int(section, std::to_string(i), values[i]);
    }
}

// Lends the items to the overloads that take plain pointers; ownership stays with the caller's
// list. A null item stays in as null, so the positions do not shift.
std::vector<CDDELinkInfo*> Pointers(const std::vector<std::unique_ptr<CDDELinkInfo>>& items) {
    std::vector<CDDELinkInfo*> pointers;
    pointers.reserve(items.size());
    for (const auto& item : items) {
        pointers.push_back(item.get());
    }
    return pointers;
}

// The theme a saved theme index stands for. An index outside the themes of the install folder's
// colour table would read every colour as 0, black text on black, so it stands for theme 0.
// Without a readable colour table every colour reads 0 whatever the theme: there is nothing to
// check the index against, and it is kept as saved.
int32_t KnownTheme(int32_t theme, const std::string& appPath) {
    const platform::Result<std::string> text = platform::ReadFileLimited(
        platform::JoinPath(appPath, platform::kDataFolder, "ColorInfo.dat"),
        platform::kMaxDataFileBytes);
    if (!text) {
        return theme;
    }
    ColorInfoTable colors;
    colors.Parse(*text);
    const int32_t themes = colors.ThemeCount();
    // With five themes, 4 is kept, while 5 and -1 become 0. A table that yields no themes is
    // treated like a missing one.
    return themes == 0 || (theme >= 0 && theme < themes) ? theme : 0;
}

// The error_code form does not throw. A path that cannot be examined counts as absent, so the
// reader turns to its fallback.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

UserSettingsFiles::UserSettingsFiles(std::string appPath, std::string loginId)
    : appPath_(std::move(appPath)), loginId_(std::move(loginId)) {}

// The login id becomes a folder name, so it has to be a single path component; otherwise there is
// no user folder, and the functions built on this one handle the empty result.
std::optional<std::string> UserSettingsFiles::UserFolder() const {
    if (!platform::IsSafePathComponent(loginId_)) {
        return std::nullopt;
    }
    return platform::JoinPath(appPath_, platform::kUserFolder, loginId_);
}

std::optional<std::string> UserSettingsFiles::UserFile(std::string_view baseName) const {
    const std::optional<std::string> folder = UserFolder();
    if (!folder) {
        return std::nullopt;
    }
    return platform::JoinPath(*folder, std::string(baseName) + ".ini");
}

// The choice is made for the whole file. A key missing from an existing user file is not looked up
// in the data folder; it takes the default given by the reading code.
std::string UserSettingsFiles::FileToRead(std::string_view baseName) const {
    const std::optional<std::string> user = UserFile(baseName);
    if (user && Exists(*user)) {
        return *user;
    }
    return platform::JoinPath(appPath_, platform::kDataFolder, std::string(baseName) + ".ini");
}

platform::Result<void> UserSettingsFiles::CreateUserDirectory() const {
    const std::optional<std::string> folder = UserFolder();
    if (!folder) {
        return platform::Error{"the login id \"" + loginId_ + "\" cannot name a user folder"};
    }
    std::error_code ec;
    // Creating the log folder creates the user folder above it on the way. Folders that already
    // exist are no error.
    std::filesystem::create_directories(platform::JoinPath(*folder, kUserLogFolder), ec);
    if (ec) {
        return platform::Error{"cannot create " + *folder + ": " + ec.message(), ec.value()};
    }
    return {};
}

// Missing keys take the values of a default-constructed MainEnvSettings, or an empty text for the
// two strings. Sections and keys must match those in SaveMainEnvInfo, or a saved choice would not
// come back.
MainEnvSettings UserSettingsFiles::LoadMainEnvInfo() const {
    const platform::IniFile file(FileToRead(kMainEnv));
    const MainEnvSettings defaults;
    MainEnvSettings s;
    s.m_nMenuBarIdx = file.GetInt("MENUBAR", "INDEX", defaults.m_nMenuBarIdx);
    s.m_nThemeIdx = KnownTheme(file.GetInt("THEME", "INDEX", defaults.m_nThemeIdx), appPath_);
    s.m_nFontIdx = file.GetInt("FONT", "INDEX", defaults.m_nFontIdx);
    s.m_nBackImageUse = file.GetInt("BACKIMAGE", "USE", defaults.m_nBackImageUse);
    s.m_strBackImageFile = file.GetString("BACKIMAGE", "FILE", "", kTextBuffer);
    // The colour is saved as a signed number and cast back here: 0xFFFFFFFF is written as -1, read
    // as -1 and becomes 0xFFFFFFFF again. A missing colour reads as 0.
    s.m_dwBackColor = static_cast<uint32_t>(ReadLong(file.GetString("BACKIMAGE", "COLOR", "")));
    s.m_nBackImageDispIdx = file.GetInt("BACKIMAGE", "DISPIDX", defaults.m_nBackImageDispIdx);
    s.m_strProductDesignation = file.GetString("ORDER_PRD_DESIGN", "PRODUCT", "", kTextBuffer);
    s.m_bOrderConfirmNotUse =
        IsOne(file, "ORDER_CONFIRM_NOTUSE", "CHECK", defaults.m_bOrderConfirmNotUse);
    s.m_bOrderAcceptNotUse =
        IsOne(file, "ORDER_ACCEPT_NOTUSE", "CHECK", defaults.m_bOrderAcceptNotUse);
    s.m_bOrderLeaveNotUse =
        IsOne(file, "ORDER_LEAVE_NOTUSE", "CHECK", defaults.m_bOrderLeaveNotUse);
    s.m_bMassOrderUse = IsOne(file, "MASS_ORDER_USE", "CHECK", defaults.m_bMassOrderUse);
    s.m_nMassOrderMaxQty = file.GetInt("MASS_ORDER_USE", "MAXQTY", defaults.m_nMassOrderMaxQty);
    s.m_bCurrencyDblClickOrderScreen =
        IsOne(file, "CURRENCY_DBLCLICK", "CHECK", defaults.m_bCurrencyDblClickOrderScreen);
    s.m_nCurrencyDblClickOrderScreen =
        file.GetInt("CURRENCY_DBLCLICK", "SCREEN", defaults.m_nCurrencyDblClickOrderScreen);
    s.m_bRateDblClickOrderScreen =
        IsOne(file, "RATE_DBLCLICK", "CHECK", defaults.m_bRateDblClickOrderScreen);
    s.m_nRateDblClickOrderScreen =
        file.GetInt("RATE_DBLCLICK", "SCREEN", defaults.m_nRateDblClickOrderScreen);
    s.m_bQuickOrderUse = IsOne(file, "QUICKORDER_USE", "CHECK", defaults.m_bQuickOrderUse);
    return s;
}

// Writes the groups that belong to page, or all of them for kMainEnvPageAll. The menu bar index is
// written for every page. Settings of the other groups are not written, so changes to them that
// exist only in memory do not reach the file.
platform::Result<void> UserSettingsFiles::SaveMainEnvInfo(const MainEnvSettings& s,
                                                          int32_t page) const {
    SettingsWriter w(UserFile(kMainEnv), loginId_);
    w.Int("MENUBAR", "INDEX", s.m_nMenuBarIdx);
    if (page == kMainEnvPageAll || page == kMainEnvPageDisplay) {
        w.Int("THEME", "INDEX", s.m_nThemeIdx);
        w.Int("FONT", "INDEX", s.m_nFontIdx);
        w.Int("BACKIMAGE", "USE", s.m_nBackImageUse);
        w.Text("BACKIMAGE", "FILE", s.m_strBackImageFile);
        w.Int("BACKIMAGE", "COLOR", static_cast<int32_t>(s.m_dwBackColor));
        w.Int("BACKIMAGE", "DISPIDX", s.m_nBackImageDispIdx);
    }
    if (page == kMainEnvPageAll || page == kMainEnvPageOrder) {
        w.Text("ORDER_PRD_DESIGN", "PRODUCT", s.m_strProductDesignation);
        w.Flag("ORDER_CONFIRM_NOTUSE", "CHECK", s.m_bOrderConfirmNotUse);
        w.Flag("ORDER_ACCEPT_NOTUSE", "CHECK", s.m_bOrderAcceptNotUse);
        w.Flag("ORDER_LEAVE_NOTUSE", "CHECK", s.m_bOrderLeaveNotUse);
        w.Flag("MASS_ORDER_USE", "CHECK", s.m_bMassOrderUse);
        w.Int("MASS_ORDER_USE", "MAXQTY", s.m_nMassOrderMaxQty);
        w.Flag("CURRENCY_DBLCLICK", "CHECK", s.m_bCurrencyDblClickOrderScreen);
        w.Int("CURRENCY_DBLCLICK", "SCREEN", s.m_nCurrencyDblClickOrderScreen);
        w.Flag("RATE_DBLCLICK", "CHECK", s.m_bRateDblClickOrderScreen);
        w.Int("RATE_DBLCLICK", "SCREEN", s.m_nRateDblClickOrderScreen);
    }
    if (page == kMainEnvPageAll || page == kMainEnvPageQuickOrder) {
        w.Flag("QUICKORDER_USE", "CHECK", s.m_bQuickOrderUse);
    }
    return std::move(w).Result();
}

void UserSettingsFiles::LoadUserDDEItemInfo(const std::vector<CDDELinkInfo*>& items) const {
    const platform::IniFile file(FileToRead(kMainEnv));
    const std::string flags =
        file.GetString("DDE_LINK", "USE", kDefaultDDEItemFlags, kDDEItemBuffer);
    // Flags and items are paired by position, up to the shorter of the two. With "101" and five
    // items, the first and third are switched on, the second off, and the last two keep their
    // state. Any character other than '1' means off.
    const std::size_t n = std::min(flags.size(), items.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (items[i]) {
            items[i]->enabled = flags[i] == '1';
        }
    }
}

void UserSettingsFiles::LoadUserDDEItemInfo(
    const std::vector<std::unique_ptr<CDDELinkInfo>>& items) const {
    LoadUserDDEItemInfo(Pointers(items));
}

platform::Result<void> UserSettingsFiles::SaveUserDDEItemInfo(
    const std::vector<std::unique_ptr<CDDELinkInfo>>& items) const {
    return SaveUserDDEItemInfo(Pointers(items));
}

platform::Result<void> UserSettingsFiles::SaveUserDDEItemInfo(
    const std::vector<CDDELinkInfo*>& items) const {
    // One character for each item: on, off, on gives "101". The text shares the MainEnv file with
    // the main settings but has its own section, which SaveMainEnvInfo does not write.
    std::string flags;
    for (const CDDELinkInfo* item : items) {
        if (item) {
            flags += item->enabled ? '1' : '0';
        }
    }
    SettingsWriter w(UserFile(kMainEnv), loginId_);
    w.Text("DDE_LINK", "USE", flags);
    return std::move(w).Result();
}

COrderQtyButtonInfo UserSettingsFiles::LoadOrderQtyButtonInfo() const {
    return LoadOrderQtyButtonInfo_Imp(FileToRead(kOrderQtyButton));
}

// Needs no login id, so it can also read a button file from any other place. A file without the
// keys gives two rows that are off.
COrderQtyButtonInfo UserSettingsFiles::LoadOrderQtyButtonInfo_Imp(const std::string& fileName) {
    const platform::IniFile file(fileName);
    COrderQtyButtonInfo info;
    ReadButtonRow(file, kPlusRow, info.plusButtonUse, info.plusButtonValues);
    ReadButtonRow(file, kMultiplyRow, info.multiplyButtonUse, info.multiplyButtonValues);
    return info;
}

platform::Result<void> UserSettingsFiles::SaveOrderQtyButtonInfo(
    const COrderQtyButtonInfo& info) const {
    SettingsWriter w(UserFile(kOrderQtyButton), loginId_);
    WriteButtonRow(w, kPlusRow, info.plusButtonUse, info.plusButtonValues);
    WriteButtonRow(w, kMultiplyRow, info.multiplyButtonUse, info.multiplyButtonValues);
    return std::move(w).Result();
}

// An existing user file decides all five sounds, with no mixing in of master values: a missing USE
// key means on, a missing FILE key an empty name. Only the members listed in kSoundEntries are set
// in user.
void UserSettingsFiles::LoadSoundInfo(const CSoundInfo& master, CSoundInfo& user) const {
    const std::optional<std::string> path = UserFile(kSoundInfo);
    if (path && Exists(*path)) {
        const platform::IniFile file(*path);
        for (const SoundEntry& e : kSoundEntries) {
            user.*e.use = file.GetInt("USE", e.key, 1) != 0;
        }
        for (const SoundEntry& e : kSoundEntries) {
            user.*e.file = file.GetString("FILE", e.key, "", kTextBuffer);
        }
        return;
    }
    for (const SoundEntry& e : kSoundEntries) {
        user.*e.use = master.*e.use;
        // The folder and name are joined as they are, so soundFolder must end in its own
        // separator: "snd/" and "a.wav" give "snd/a.wav".
        user.*e.file = master.soundFolder + master.*e.file;
    }
}

// The file names are saved just as the user settings hold them, folder included if they came from
// the master data. That is why loading from the user's file puts no folder in front.
platform::Result<void> UserSettingsFiles::SaveSoundInfo(const CSoundInfo& user) const {
    SettingsWriter w(UserFile(kSoundInfo), loginId_);
    for (const SoundEntry& e : kSoundEntries) {
        w.Flag("USE", e.key, user.*e.use);
        w.Text("FILE", e.key, user.*e.file);
    }
    return std::move(w).Result();
}
