#pragma once
// The proxy setting shared by the program, the launcher and the proxy tool ConnSetting: the
// section [PROXY] of a CommInfo.ini, its checks and the per-user folder the proxy tool writes to.
//
// [PROXY] holds TYPE ("1" with a proxy, anything else without), SERVER and PORT. Two files hold
// it: Config/CommInfo.ini of the install folder, which the launcher's update run and the program
// read, and the per-user Config/CommInfo.ini below UserAppDataFolder(), which ConnSetting writes
// and the program takes over (and deletes) at its next start.
//
// A setting written through these functions is one replacing write of the file (the three keys
// together; other sections and lines survive). A server or port that the checks refuse is never
// stored by the dialogs; the program's take-over refuses such a file as a whole.
//
// No Qt; any thread.

#include <string>
#include <string_view>

#include "platform/core/Result.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

inline constexpr std::string_view kProxySection = "PROXY";
inline constexpr std::string_view kCommInfoFileName = "CommInfo.ini";
// The per-user folder's path below the user's data folder.
inline constexpr std::string_view kUserAppDataSubfolder = "VarendaVuzadiSecurities/Quorvex Zentiq";

// The texts the dialogs refuse a server or a port with.
inline constexpr const char* kProxyServerInvalidText =
    "プロキシサーバーにはホスト名またはIPアドレスを入力してください。";
inline constexpr const char* kProxyPortInvalidText =
    "ポートには1から65535までの数値を入力してください。";

struct ProxySetting {
    std::string type = "0";  // "1" with a proxy; "0" (or anything else read) without
    std::string server;
    std::string port;

    bool UsesProxy() const { return type == "1"; }
    bool operator==(const ProxySetting&) const = default;
};

// A host name (letters, digits and hyphens in dot-separated labels of at most 63 characters,
// none starting or ending with a hyphen, 253 characters in all), an IPv4 address or an IPv6
// address (with or without brackets).
bool IsValidProxyHost(std::string_view host);
// A decimal number from 1 to 65535 without sign or blanks.
bool IsValidProxyPort(std::string_view port);
// TYPE "0" or "1", and a server and port that are empty or pass the checks above: what the
// program takes over from a file the user may have edited by hand.
bool IsProperProxySetting(const ProxySetting& setting);

// Config/CommInfo.ini of an install folder.
std::string InstallCommInfoPath(std::string_view installFolder);
// The user's folder of the program: $XDG_DATA_HOME (an absolute path), else ~/.local/share,
// followed by "VarendaVuzadiSecurities/Quorvex Zentiq".
std::string UserAppDataFolder();
// Config/CommInfo.ini below UserAppDataFolder().
std::string UserCommInfoPath();

// [PROXY] of the file: TYPE (default "0"), SERVER and PORT (default empty), each cut as the
// 128-byte buffers they were read into. A missing file gives the defaults.
ProxySetting ReadProxySetting(const std::string& iniPath);

// Creates the folder of the settings file and its missing parents (mode 0700 for new ones).
Result<void> CreateSettingsFolder(const std::string& iniPath);

// Writes TYPE, SERVER and PORT to [PROXY] in one replacing write; creates the file's folder
// (and its parents, mode 0700 for new ones) first when createFolders is Yes. The error names
// the file and the cause.
enum class CreateFolders : bool { No, Yes };
Result<void> WriteProxySetting(const std::string& iniPath, const ProxySetting& setting,
                               CreateFolders createFolders = CreateFolders::No);

}  // namespace platform

#pragma GCC visibility pop
