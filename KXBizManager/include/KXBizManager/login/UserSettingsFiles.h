#pragma once
// The user's settings files: the main settings ("MainEnv.ini": display, order behaviour, quick
// order, DDE items), the order-quantity buttons ("OrderQtyButton.ini") and the notification
// sounds ("SoundInfo.ini"), in the folder User/<login id> of the install folder.
//
// Rules:
// - Reading never fails. The main settings and the quantity buttons are read from the user's
//   file when it exists, else from the shipped file of the same name in Data/, else every value
//   takes its default. Sounds without a user file come from the master sound defaults.
// - Writing always goes to the user's file, key by key through platform::IniFile, so every
//   line the writer does not own survives and each write replaces the file through a temporary
//   file and rename. The first failure ends the save and is reported with its cause.
// - The login id becomes a folder name only when platform::IsSafePathComponent accepts it. An
//   empty or unsafe id has no user folder: reads use the shipped files, writes fail.
// - Flags read as true only when the stored integer is exactly 1 (the quantity-button and sound
//   switches: when it is not 0); they are written as 1 or 0.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/records/CSoundInfo.h"
#include "platform/core/Result.h"

#pragma GCC visibility push(default)

// The values of the main settings file, with the defaults a missing key reads as. Field names
// are those of the login manager's members they fill.
struct MainEnvSettings {
    int32_t m_nMenuBarIdx = 0;  // "MENUBAR"/"INDEX"
    // Display ("THEME", "FONT", "BACKIMAGE").
    int32_t m_nThemeIdx = 0;
    int32_t m_nFontIdx = 2;
    int32_t m_nBackImageUse = 0;
    std::string m_strBackImageFile;
    uint32_t m_dwBackColor = 0;  // stored as the signed decimal of the 32-bit value
    int32_t m_nBackImageDispIdx = 0;
    // Order behaviour.
    std::string m_strProductDesignation;
    bool m_bOrderConfirmNotUse = false;
    bool m_bOrderAcceptNotUse = false;
    bool m_bOrderLeaveNotUse = true;
    bool m_bMassOrderUse = false;
    int32_t m_nMassOrderMaxQty = 0;
    bool m_bCurrencyDblClickOrderScreen = true;
    int32_t m_nCurrencyDblClickOrderScreen = 2001;
    bool m_bRateDblClickOrderScreen = true;
    int32_t m_nRateDblClickOrderScreen = 2001;
    // Quick order.
    bool m_bQuickOrderUse = false;
};

// The pages a save of the main settings is made for: each writes "MENUBAR" and its own group.
// Any other value writes only "MENUBAR".
inline constexpr int32_t kMainEnvPageAll = 0;
inline constexpr int32_t kMainEnvPageDisplay = 6001;
inline constexpr int32_t kMainEnvPageOrder = 6003;
inline constexpr int32_t kMainEnvPageQuickOrder = 9999;

// The most values read from one row of quantity buttons; a larger stored "COUNT" is cut to it.
inline constexpr int32_t kMaxOrderQtyButtons = 64;

// The DDE item text read when none is stored: every item on.
inline constexpr std::string_view kDefaultDDEItemFlags = "11111111111";

class UserSettingsFiles {
public:
    // appPath: the install folder (platform::GetAppPath in the program).
    UserSettingsFiles(std::string appPath, std::string loginId);

    // User/<login id>, or nullopt when the login id cannot be a folder name.
    std::optional<std::string> UserFolder() const;
    // User/<login id>/<baseName>.ini, or nullopt as above.
    std::optional<std::string> UserFile(std::string_view baseName) const;
    // The file to read: the user's when it exists, else Data/<baseName>.ini.
    std::string FileToRead(std::string_view baseName) const;

    // Creates User, User/<login id> and User/<login id>/Log where missing. False, with the
    // cause, when the login id cannot be a folder name or a folder cannot be made.
    platform::Result<void> CreateUserDirectory() const;

    // Every key of the main settings except the DDE items.
    MainEnvSettings LoadMainEnvInfo() const;
    // "MENUBAR" and the group of the page (see the kMainEnvPage constants).
    platform::Result<void> SaveMainEnvInfo(const MainEnvSettings& settings, int32_t page) const;

    // Sets item i's enabled flag from character i of "DDE_LINK"/"USE" ('1' on, else off) for
    // every i that is a position of both; items past the end of the text keep their flag.
    // Null items are skipped.
    void LoadUserDDEItemInfo(const std::vector<CDDELinkInfo*>& items) const;
    void LoadUserDDEItemInfo(const std::vector<std::unique_ptr<CDDELinkInfo>>& items) const;
    // Writes one '1' or '0' per non-null item, in list order.
    platform::Result<void> SaveUserDDEItemInfo(const std::vector<CDDELinkInfo*>& items) const;
    platform::Result<void> SaveUserDDEItemInfo(
        const std::vector<std::unique_ptr<CDDELinkInfo>>& items) const;

    // Reads the quantity buttons from the file chosen as above; the lists are replaced.
    COrderQtyButtonInfo LoadOrderQtyButtonInfo() const;
    // Reads them from fileName: per row "USE", "COUNT" (default 4, at most
    // kMaxOrderQtyButtons, negative as 0) and the values "0" to COUNT-1 (default 0).
    static COrderQtyButtonInfo LoadOrderQtyButtonInfo_Imp(const std::string& fileName);
    // Writes "USE", "COUNT" and one key per value for both rows, so what is saved is what the
    // next read gives.
    platform::Result<void> SaveOrderQtyButtonInfo(const COrderQtyButtonInfo& info) const;

    // Fills the five keyed sounds of user from the user's file, or, without one, from master:
    // its use flags, and its soundFolder followed by its file of the same entry. The
    // fill-cancel pair and user's soundFolder are left as they are.
    void LoadSoundInfo(const CSoundInfo& master, CSoundInfo& user) const;
    platform::Result<void> SaveSoundInfo(const CSoundInfo& user) const;

private:
    std::string appPath_;
    std::string loginId_;
};

#pragma GCC visibility pop
