/*
 * Checks, reads and writes the proxy type, server and port kept in one section of an ini file, and
 * builds the paths of that file below the install folder and the user's data folder. Reading and
 * writing do not validate; IsProperProxySetting is the separate check. Writing can create the
 * missing folders first.
 */
#include "platform/core/ProxySettings.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"

namespace platform {

namespace {

// The buffers the three values were always read into.
constexpr std::size_t kValueLimit = 128;

bool IsHostLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label) {
        // The cast matters: isalnum is undefined for negative values, which a plain char can hold
        // for non-ASCII bytes.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    }
    return true;
}

bool IsAddress(std::string_view text) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    // Sixteen bytes fit an IPv6 address, the larger of the two forms; the parsed bytes are not
    // used.
    unsigned char ip[16];
    return inet_pton(AF_INET, copy.c_str(), ip) == 1 || inet_pton(AF_INET6, copy.c_str(), ip) == 1;
}

// Creates every missing folder of path, new ones readable by the user only.
Result<void> MakeFolders(const std::filesystem::path& folder) {
    std::filesystem::path built;
    // The path grows part by part: "/a/b" tries "/", "/a" and then "/a/b". Folders that already
    // exist give EEXIST and are passed over with their permissions unchanged.
    for (const std::filesystem::path& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
            return ErrnoError("cannot create the folder " + built.string());
    }
    // EEXIST is also reported when a plain file has the name, so the end result is checked. An
    // empty path, from an ini path without a folder part, fails here too.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return Error{"cannot create the folder " + folder.string() + ": not a folder", ENOTDIR};
    return {};
}

}  // namespace

bool IsValidProxyHost(std::string_view host) {
    if (host.empty() || host.size() > 253)
        return false;
    // Brackets are taken off for the address test only, so "[::1]" is tested as "::1".
    std::string_view address = host;
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    if (IsAddress(address))
        return true;
    // Brackets were removed but no address was inside: a bracketed host name is refused.
    if (address != host)
        return false;
    // Not an address: a host name, whose last label is not all digits (that would be a
    // malformed address such as "1.2.3.999").
    std::size_t start = 0;
    std::string_view last;
    while (true) {
        const std::size_t dot = host.find('.', start);
        // Without a further dot the count is npos, which takes the rest of the text. A trailing or
        // doubled dot yields an empty label, which IsHostLabel refuses.
        const std::string_view label =
            host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!IsHostLabel(label))
            return false;
        last = label;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // One non-digit in the last label is enough: "proxy.4you" passes at the "y".
    for (char c : last) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

bool IsValidProxyPort(std::string_view port) {
    // Five digits at most keep value at 99999 or below, so the sum cannot overflow. Leading zeros
    // are allowed: "00080" counts as 80, while "0" fails the range check.
    if (port.empty() || port.size() > 5)
        return false;
    int value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// An empty server or port is accepted with either type; only a non-empty one has to be valid.
bool IsProperProxySetting(const ProxySetting& setting) {
    return (setting.type == "0" || setting.type == "1") &&
           (setting.server.empty() || IsValidProxyHost(setting.server)) &&
           (setting.port.empty() || IsValidProxyPort(setting.port));
}

std::string InstallCommInfoPath(std::string_view installFolder) {
    return JoinPath(installFolder, kConfigFolder, kCommInfoFileName);
}

std::string UserAppDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require, and the
    // default below HOME is used.
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = JoinPath(home ? home : "", ".local/share");
    }
    return JoinPath(base, kUserAppDataSubfolder);
}

std::string UserCommInfoPath() {
    return JoinPath(UserAppDataFolder(), kConfigFolder, kCommInfoFileName);
}

ProxySetting ReadProxySetting(const std::string& iniPath) {
    // One reading of the file for the three keys.
    const IniFile::Reading ini = IniFile(iniPath).Read();
    ProxySetting setting;
    setting.type = ini.GetString(kProxySection, "TYPE", "0", kValueLimit);
    setting.server = ini.GetString(kProxySection, "SERVER", "", kValueLimit);
    setting.port = ini.GetString(kProxySection, "PORT", "", kValueLimit);
    return setting;
}

Result<void> CreateSettingsFolder(const std::string& iniPath) {
    return MakeFolders(std::filesystem::path(iniPath).parent_path());
}

Result<void> WriteProxySetting(const std::string& iniPath, const ProxySetting& setting,
                               CreateFolders createFolders) {
    if (createFolders == CreateFolders::Yes) {
        Result<void> made = CreateSettingsFolder(iniPath);
        if (!made)
            return made.error();
    }
    const std::string section(kProxySection);
    // All three values go into a single WriteEntries call, so there is one result to check for the
    // whole setting.
    const std::array<IniFile::Entry, 3> entries{{
        {section, "TYPE", setting.type},
        {section, "SERVER", setting.server},
        {section, "PORT", setting.port},
    }};
    IniFile ini(iniPath);
    std::string error;
    if (!ini.WriteEntries(entries, &error))
        return Error{"cannot write " + iniPath + ": " + error, EIO};
    return {};
}

}  // namespace platform
