#include "login/SavedPasswordStore.h"

#include <fstream>
#include <iterator>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace {

std::string ConfigFile(std::string_view name) {
    return platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, name);
}

// The whole file when it is at most limit bytes long; nullopt when it is missing, unreadable or
// longer.
std::optional<std::string> ReadBounded(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes(limit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > limit) {
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

std::optional<std::string> ReadSavedPassword() {
    const platform::IniFile commInfo(ConfigFile("CommInfo.ini"));
    if (commInfo.GetInt("PASSWORD", "SAVE", 0) == 0) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes =
        ReadBounded(ConfigFile("Password.dat"), kSavedPasswordFileMaxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    const std::optional<std::string> plain = SavedPasswordCipher(*bytes, SavedPasswordPassPhrase());
    if (!plain) {
        return std::nullopt;
    }
    return platform::Cp932ToUtf8(*plain);
}

SavePasswordResult StoreSavedPassword(bool save, std::string_view password) {
    SavePasswordResult result = SavePassword_Imp(true, save, password);
    if (!result.ok()) {
        return result;
    }
    platform::IniFile commInfo(ConfigFile("CommInfo.ini"));
    std::string error;
    bool written = commInfo.WriteString("PASSWORD", "SAVE", save ? "1" : "0", &error);
    if (written && !save) {
        written = commInfo.WriteString("PASSWORD", "PASSWORD", "", &error);
    }
    if (!written) {
        result.status = SavePasswordStatus::WriteFailed;
        result.error = error;
    }
    return result;
}
