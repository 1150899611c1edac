/*
 * Loads and stores the login dialog's saved password together with its SAVE flag in CommInfo.ini.
 * Reading goes through flag, file, cipher and character conversion, and ends with nullopt at the
 * first step that fails.
 */
#include "login/SavedPasswordStore.h"

#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace {

std::string ConfigFile(std::string_view name) {
    return platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, name);
}

}  // namespace

std::optional<std::string> ReadSavedPassword() {
    const platform::IniFile commInfo(ConfigFile("CommInfo.ini"));
    if (commInfo.GetInt("PASSWORD", "SAVE", 0) == 0) {
        return std::nullopt;
    }
    const platform::Result<std::string> bytes =
        platform::ReadFileLimited(ConfigFile("Password.dat"), kSavedPasswordFileMaxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    const std::optional<std::string> plain = SavedPasswordCipher(*bytes, SavedPasswordPassPhrase());
    if (!plain) {
        return std::nullopt;
    }
    // The decoded bytes are CP932, while the dialog works in UTF-8.
    return platform::Cp932ToUtf8(*plain);
}

SavePasswordResult StoreSavedPassword(bool save, std::string_view password) {
    // The file comes before the flag: when this step fails, the function returns with SAVE
    // untouched.
    SavePasswordResult result = SavePassword_Imp(true, save, password);
    if (!result.ok()) {
        return result;
    }
    platform::IniFile commInfo(ConfigFile("CommInfo.ini"));
    std::string error;
    bool written = commInfo.WriteString("PASSWORD", "SAVE", save ? "1" : "0", &error);
    // Skipped after a failed first write, so error keeps the text of that failure.
    if (written && !save) {
        written = commInfo.WriteString("PASSWORD", "PASSWORD", "", &error);
    }
    if (!written) {
        result.status = SavePasswordStatus::WriteFailed;
        result.error = error;
    }
    return result;
}
