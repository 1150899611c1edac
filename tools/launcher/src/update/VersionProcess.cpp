#include "update/VersionProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProxySettings.h"
#include "update/ArchiveExtract.h"
#include "update/InstallSteps.h"
#include "update/Manifest.h"
#include "update/ProgramRunning.h"
#include "update/UpdateNames.h"
#include "update/UpdateTransfer.h"

using namespace launcher::update;

namespace {

constexpr const char* kDefaultServerUrl = "https://update.quorvex-zentiq.jp";
constexpr const char* kDefaultRoot = "/download/VarendaVuzadiFX";
// The access value the update server expects with every request, unless [VERSION] ACCESS_KEY
// names another.
constexpr const char* kDefaultAccessValue = "20240401731qz-vodarenupdate";
constexpr const char* kMaintenanceName = "maintenance.dat";
constexpr const char* kDataFolder = "/Data/";
constexpr const char* kStrayAddinCopy = "RSS/RSSZentiq_.xll";
// Limits of the files fetched before the manifest names their sizes.
constexpr int64_t kMaxMaintenanceBytes = 64 << 10;
constexpr int64_t kMaxVersionArchiveBytes = 32 << 20;
// Chunks of a retry pause: a cancel ends a pause within this.
constexpr std::chrono::milliseconds kPauseSlice{50};
constexpr int kProgramChecks = 5;

// Files of /Data/ that the run installs itself, after everything else.
bool IsReleaseBookkeeping(const CModuleInfo& module) {
    return module.path == kDataFolder &&
           (module.name == kVersionListName || module.name == kManifestName ||
            module.name == kSignatureName);
}

bool IsAwaitingLauncher(const CModuleInfo& module) {
    return module.path == "/" && module.name == kLauncherName;
}

}  // namespace

std::string VersionMessageText(int32_t id) {
    static const std::map<int32_t, std::string> kTexts = {
        {kMsgRequestFailed, "データ照会中にエラーが発生したため処理を中断します。"},
        {kMsgCancelled, "ファイルのダウンロード処理を中断しました。"},
        {kMsgConnected, "ファイルのダウンロードサーバに接続しました。"},
        {kMsgServerUrlInvalid,
         "ファイルのダウンロードを行う際にエラーが発生したため処理を中断します。"},
        {kMsgConnectFailed, "サーバ接続中にエラーが発生したため処理を中断します。"},
        {kMsgTransferFailed, "ファイルのダウンロードの際、エラーが発生したため処理を中断します。"},
        {kMsgDownloading, "%1をダウンロード中..."},
        {kMsgWriteFailed,
         "ファイルのダウンロードの際、ファイル書込みに失敗したため処理を中断します。"},
        {kMsgInstallFailed,
         "ファイルのダウンロードの際、ファイル移動に失敗したため処理を中断します。"},
        {kMsgRestoreFailed,
         "更新前のファイルを元に戻せませんでした。TEMP_DOWNLOAD/Backupに残した更新前のファイル"
         "を確認してください。"},
        {kMsgVerifyFailed, "ダウンロードしたファイルの検証に失敗したため処理を中断します。"},
        {kMsgConnecting, "ファイルのダウンロードサーバに接続中..."},
    };
    const auto found = kTexts.find(id);
    return found == kTexts.end() ? std::string() : found->second;
}

struct CVersionProcess::RunSettings {
    std::string serverUrl;
    std::string prefix;  // "/prod", "/test" or "/demo", followed by ROOT
    std::string queryKey;
    std::string accessValue;
    std::string directLogin;
    std::string proxyType, proxyServer, proxyPort;
    std::string caFile;
    std::string publicKey;
};

struct CVersionProcess::Download {
    std::string folder;
    std::string name;  // the file's name; its archive's name when archived is derived from it
    bool archived = false;
    bool showProgress = false;
    int64_t maxBytes = 0;                         // the body's limit
    const ManifestEntry* archiveEntry = nullptr;  // checked before extraction
    const ManifestEntry* fileEntry = nullptr;     // checked after extraction
};

struct CVersionProcess::Release {
    Manifest manifest;
};

CVersionProcess::CVersionProcess(std::string installFolder)
    : m_installFolder(std::move(installFolder)),
      m_releaseSerial(LauncherReleaseSerial()),
      m_programRunning([this] { return ProgramRunsFromInstall(m_installFolder); }) {}

CVersionProcess::~CVersionProcess() = default;

void CVersionProcess::LogLine(const std::string& line) {
    std::fprintf(stderr, "VARENDA DodivId: %s\n", line.c_str());
}

void CVersionProcess::SetStatusTextId(int32_t id) {
    SetStatusText(VersionMessageText(id));
}

void CVersionProcess::SetStatusTextFormat(int32_t id, const std::string& insert) {
    std::string text = VersionMessageText(id);
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, insert);
    SetStatusText(text);
}

void CVersionProcess::Report(int32_t messageId, int32_t errorCode) {
    if (errorCode == kNetErrorNameNotResolved || errorCode == kNetErrorCannotConnect)
        m_lastNetworkError.store(errorCode);
    ReportError(messageId, errorCode);
}

std::string CVersionProcess::TempPath(const std::string& folder, const std::string& name) const {
    return RecordPath(platform::JoinPath(m_installFolder, kTempFolder), folder, name);
}

bool CVersionProcess::RunVersionProcess() {
    // A cancel asked for during an earlier run (a proxy change, say) must not stop this one;
    // only an exit stays in force.
    if (!m_exitRequested.load())
        m_cancelRequested.store(false);
    m_serverList.Clear();
    m_downloadList.clear();
    m_release.reset();
    m_bytesReceived = 0;
    m_totalArchiveBytes = 0;
    m_lastPercent = -1;
    auto local = ReadVersionList(RecordPath(m_installFolder, kDataFolder, kVersionListName));
    m_localList = local ? std::move(*local) : VersionList{};

    const bool result = RunCheck();
    m_connection.reset();
    return result;
}

bool CVersionProcess::RunCheck() {
    if (IsCancelRequested() || !ReadSettings() || !Connect())
        return false;
    PrepareTempFolder();
    std::string notice;
    if (!FetchWithRetry(Download{kDataFolder, kMaintenanceName, false, false, kMaxMaintenanceBytes},
                        &notice))
        return false;
    if (!CheckMaintenance(notice) || !FetchRelease())
        return false;
    m_bytesReceived = 0;
    m_totalArchiveBytes = 0;
    if (!m_serverList.HasSameHeader(m_localList)) {
        if (!CheckServerList() || !WaitForProgramToEnd())
            return false;
        CompareLists();
        if (!FetchModules() || IsCancelRequested())
            return false;
        SetStatusText("ダウンロード完了。");
        if (!Install())
            return false;
        DeleteUnlisted();
        RemoveTempFolder();
    } else {
        EmptyTempFolder();
    }
    ::unlink(platform::JoinPath(m_installFolder, kStrayAddinCopy).c_str());
    // A new launcher waits for the restart tool: one this run installed, or one an earlier
    // update left that was never swapped in (the tool failed or did not run), which this run
    // hands over again. A release whose launcher is the one in place leaves nothing to swap.
    if (LauncherAwaitsSwap())
        m_launcherReplaced.store(true);
    return true;
}

bool CVersionProcess::ReadSettings() {
    // One reading of the file for all its keys.
    const platform::IniFile::Reading system =
        platform::IniFile(
            platform::JoinPath(m_installFolder, platform::kConfigFolder, "System.ini"))
            .Read();
    auto settings = std::make_unique<RunSettings>();
    settings->serverUrl = system.GetString("VERSION", "URL", kDefaultServerUrl);
    const std::string root = system.GetString("VERSION", "ROOT", kDefaultRoot);
    if (settings->serverUrl.empty() || root.empty())
        return false;
    const std::string type = system.GetString("SYSENV", "TYPE", "");
    if (type.empty()) {
        settings->prefix = "/prod" + root;
        settings->queryKey = "production";
    } else if (system.GetInt("SYSENV", "TYPE", 0) == 1) {
        settings->prefix = "/test" + root;
        settings->queryKey = "testcert";
    } else {
        settings->prefix = "/demo" + root;
        settings->queryKey = "democert";
    }
    settings->accessValue = system.GetString("VERSION", "ACCESS_KEY", kDefaultAccessValue);
    settings->directLogin = system.GetString("SYSENV", "DIRECT_LOGIN", "");
    settings->publicKey = InstallPublicKey(system);

    const platform::ProxySetting proxy =
        platform::ReadProxySetting(platform::InstallCommInfoPath(m_installFolder));
    settings->proxyType = proxy.type;
    settings->proxyServer = proxy.server;
    settings->proxyPort = proxy.port;

    const std::string ca =
        platform::JoinPath(m_installFolder, platform::kDataFolder, "g-cacert.pem");
    struct stat info {};
    if (::stat(ca.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        settings->caFile = ca;
    m_settings = std::move(settings);
    return true;
}

bool CVersionProcess::Connect() {
    m_lastNetworkError.store(0);
    m_connection.reset();
    auto server = ParseServerUrl(m_settings->serverUrl);
    if (!server) {
        Report(kMsgServerUrlInvalid, server.error().code);
        return false;
    }
    TransferSettings settings;
    settings.server = *server;
    settings.caFile = m_settings->caFile;
    settings.stallTimeout = m_stallTimeout;
    if (m_settings->proxyType == "1") {
        if (!platform::IsValidProxyHost(m_settings->proxyServer) ||
            !platform::IsValidProxyPort(m_settings->proxyPort)) {
            Report(kMsgConnectFailed, EINVAL);
            return false;
        }
        settings.proxy = m_settings->proxyServer + ":" + m_settings->proxyPort;
    }
    TransferEvents events;
    events.status = [this](int32_t status) { OnInternetStatus(status); };
    events.cancelled = [this] { return IsCancelRequested(); };
    auto connection = UpdateConnection::Open(std::move(settings), std::move(events));
    if (!connection) {
        m_lastNetworkError.store(kNetErrorConnectStep);
        return false;
    }
    m_connection = std::move(*connection);
    return true;
}

void CVersionProcess::AddProgress(int64_t bytes) {
    m_bytesReceived = bytes < 0 && static_cast<uint64_t>(-bytes) > m_bytesReceived
                          ? 0
                          : m_bytesReceived + static_cast<uint64_t>(bytes);
    if (m_totalArchiveBytes == 0)
        return;
    const uint64_t received = std::min(m_bytesReceived, m_totalArchiveBytes);
    const int percent = static_cast<int>(received * 100 / m_totalArchiveBytes);
    if (percent > m_lastPercent) {
        m_lastPercent = percent;
        OnProgress(received, true, m_totalArchiveBytes);
    }
}

bool CVersionProcess::PauseUnlessCancelled(int steps) {
    for (int step = 0; step < steps; ++step) {
        const auto until = std::chrono::steady_clock::now() + m_retryPause;
        while (std::chrono::steady_clock::now() < until) {
            if (IsCancelRequested())
                return false;
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
                kPauseSlice, std::chrono::duration_cast<std::chrono::milliseconds>(
                                 until - std::chrono::steady_clock::now())));
        }
    }
    return !IsCancelRequested();
}

bool CVersionProcess::FetchWithRetry(const Download& download, std::string* body) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0 && (!PauseUnlessCancelled(3) || !Connect()))
            return false;
        const FetchResult result = FetchOnce(download, body);
        if (result == FetchResult::Ok)
            return true;
        if (result == FetchResult::Refused || IsCancelRequested())
            return false;
    }
    return false;
}

CVersionProcess::FetchResult CVersionProcess::FetchOnce(const Download& download,
                                                        std::string* body) {
    if (!m_connection)
        return FetchResult::Failed;
    const std::string remote = download.archived ? ArchiveNameFor(download.name) : download.name;
    const std::string tempRoot = platform::JoinPath(m_installFolder, kTempFolder);
    if (auto made = EnsureFolderBelow(tempRoot, download.folder); !made) {
        Report(kMsgWriteFailed, made.error().code);
        return FetchResult::Failed;
    }
    const std::string destination = TempPath(download.folder, remote);
    const std::string target = RequestTarget(m_settings->prefix, download.folder, remote,
                                             m_settings->queryKey, m_settings->accessValue);
    // Progress counts this attempt's bytes; a failed attempt takes them back, so the bar never
    // passes 100 across retries.
    int64_t attemptBytes = 0;
    // The checks use the digest of the bytes as they were written, and a small archive is
    // extracted from its bytes in memory: nothing just written is read back.
    FetchKeep keep;
    keep.digest = download.archiveEntry != nullptr;
    keep.body = body != nullptr;
    TransferOutcome outcome = m_connection->Fetch(
        target, destination, download.maxBytes,
        [&](int64_t bytes) {
            attemptBytes += bytes;
            if (download.showProgress)
                AddProgress(bytes);
        },
        keep);
    if (outcome.kind != TransferOutcome::Kind::Ok) {
        if (download.showProgress)
            AddProgress(-attemptBytes);
        switch (outcome.kind) {
            case TransferOutcome::Kind::RequestFailed:
                Report(kMsgRequestFailed, outcome.code);
                break;
            case TransferOutcome::Kind::TransferFailed:
                Report(kMsgTransferFailed, outcome.code);
                break;
            case TransferOutcome::Kind::WriteFailed:
                Report(kMsgWriteFailed, outcome.code);
                break;
            default:
                break;
        }
        return FetchResult::Failed;
    }
    const auto refuse = [this](const platform::Error& error) {
        Report(kMsgVerifyFailed, error.code);
        return FetchResult::Refused;
    };
    if (download.archiveEntry != nullptr) {
        if (auto checked = CheckWrittenAgainst(*download.archiveEntry, destination, outcome.bytes,
                                               outcome.sha256);
            !checked)
            return refuse(checked.error());
    }
    if (download.archived) {
        if (download.fileEntry == nullptr)
            return refuse(platform::Error{"no manifest entry", EBADMSG});
        const std::string folder = TempPath(download.folder, "");
        auto extracted =
            body != nullptr
                ? ExtractSingleFileFrom(outcome.body, destination, folder, download.name,
                                        download.fileEntry->size, true)
                : ExtractSingleFile(destination, folder, download.name, download.fileEntry->size);
        if (!extracted)
            return refuse(extracted.error());
        if (auto checked =
                CheckWrittenAgainst(*download.fileEntry, TempPath(download.folder, download.name),
                                    extracted->size, extracted->sha256);
            !checked)
            return refuse(checked.error());
        if (body != nullptr)
            *body = std::move(extracted->bytes);
    } else if (body != nullptr) {
        *body = std::move(outcome.body);
    }
    return FetchResult::Ok;
}

bool CVersionProcess::CheckMaintenance(const std::string& notice) {
    if (m_settings->directLogin == "1")
        return true;
    if (notice.empty())
        return false;
    std::vector<std::string> lines;
    std::string_view rest = notice;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    }
    const std::string& first = lines.front();
    if (!first.empty() && first[0] == '0')
        return true;
    if (first.empty() || first[0] != '1')
        return false;
    std::string text = first.substr(1);
    if (!text.empty())
        text += '\n';
    for (std::size_t i = 1; i < lines.size(); ++i)
        text += lines[i] + '\n';
    if (text.find_first_not_of('\n') == std::string::npos)
        text = kDefaultMaintenanceText;
    m_maintenanceShown.store(true);
    ShowNotice(NoticeKind::Maintenance, std::string(kNoticeCaption), text);
    return false;
}

bool CVersionProcess::FetchRelease() {
    constexpr int64_t kSignatureLimit = static_cast<int64_t>(kSignatureBytes);
    // Both are checked from the bytes the fetches wrote, not read back.
    std::string manifestBytes, signature;
    if (!FetchWithRetry(Download{kDataFolder, std::string(kManifestName), false, false,
                                 static_cast<int64_t>(kMaxManifestBytes)},
                        &manifestBytes) ||
        !FetchWithRetry(
            Download{kDataFolder, std::string(kSignatureName), false, false, kSignatureLimit},
            &signature))
        return false;
    auto manifest = VerifiedManifest(manifestBytes, signature, m_settings->publicKey);
    if (!manifest) {
        Report(kMsgVerifyFailed, manifest.error().code);
        return false;
    }
    // A release older than the installed one is never installed (a replayed old release would
    // bring back what a later one fixed). The install is at least this launcher's own release,
    // and at least the release its manifest names: a fresh install has the manifest the build
    // wrote; an installed manifest of the same bytes as the release's has its serial. A manifest
    // that is missing or cannot be read lowers nothing: the launcher's own release still holds.
    uint64_t oldest = m_releaseSerial;
    auto installed = ReadInstallSerial(m_installFolder, manifestBytes, manifest->serial);
    if (installed) {
        oldest = std::max(oldest, *installed);
    } else {
        LogLine("the install's manifest cannot be read (" + installed.error().message +
                "); releases older than this launcher's release " + std::to_string(oldest) +
                " are refused");
    }
    if (manifest->serial < oldest) {
        LogLine("release " + std::to_string(manifest->serial) +
                " is older than the installed release " + std::to_string(oldest) + ": refused");
        Report(kMsgVerifyFailed, EBADMSG);
        return false;
    }
    m_release = std::make_unique<Release>();
    m_release->manifest = std::move(*manifest);
    const Manifest& release = m_release->manifest;
    Download list{kDataFolder, std::string(kVersionListName), true, false, kMaxVersionArchiveBytes};
    list.archiveEntry = release.FindArchive(kDataFolder, ArchiveNameFor(kVersionListName));
    list.fileEntry = release.FindFile(kDataFolder, kVersionListName);
    if (list.archiveEntry == nullptr || list.fileEntry == nullptr) {
        Report(kMsgVerifyFailed, EBADMSG);
        return false;
    }
    list.maxBytes = list.archiveEntry->size;
    std::string listBytes;
    if (!FetchWithRetry(list, &listBytes))
        return false;
    if (listBytes.size() > kMaxVersionFileBytes) {
        Report(kMsgVerifyFailed, EFBIG);
        return false;
    }
    auto server = ParseVersionList(listBytes);
    if (!server) {
        Report(kMsgVerifyFailed, server.error().code);
        return false;
    }
    m_serverList = std::move(*server);
    return true;
}

bool CVersionProcess::CheckServerList() {
    // Every record must name a file the update may write, once, and every archive name of a
    // folder must be unique and must not be the name of another record's file there: otherwise
    // one download could overwrite another before it is checked.
    std::set<std::pair<std::string, std::string>> files;
    std::set<std::pair<std::string, std::string>> archives;
    bool sound = true;
    for (const CModuleInfo& module : m_serverList.modules) {
        if (!IsWritableRecordFolder(module.path) || !IsSafeFileName(module.name) ||
            !files.emplace(module.path, module.name).second)
            sound = false;
    }
    for (const CModuleInfo& module : m_serverList.modules) {
        if (IsReleaseBookkeeping(module))
            continue;
        const std::string archive = ArchiveNameFor(module.name);
        if (!archives.emplace(module.path, archive).second ||
            files.count({module.path, archive}) != 0)
            sound = false;
    }
    if (!sound)
        Report(kMsgVerifyFailed, EINVAL);
    return sound;
}

bool CVersionProcess::WaitForProgramToEnd() {
    for (int check = 0; check <= kProgramChecks; ++check) {
        if (!m_programRunning || !m_programRunning())
            return true;
        if (check < kProgramChecks && !PauseUnlessCancelled(1))
            return false;
    }
    ShowNotice(NoticeKind::ProgramRunning, std::string(kNoticeCaption),
               std::string(kProgramRunningText));
    return false;
}

void CVersionProcess::CompareLists() {
    m_downloadList.clear();
    m_totalArchiveBytes = 0;
    for (const CModuleInfo& server : m_serverList.modules) {
        bool needed = true;
        for (CModuleInfo& local : m_localList.modules) {
            if (local.name == server.name && local.path == server.path) {
                local.deleteMark = false;
                needed = local.version1 != server.version1 || local.version2 != server.version2 ||
                         local.version3 != server.version3;
                break;
            }
        }
        if (!needed || IsReleaseBookkeeping(server))
            continue;
        m_downloadList.push_back(&server);
        m_totalArchiveBytes += static_cast<uint64_t>(server.archiveSize);
    }
}

bool CVersionProcess::FetchModules() {
    const Manifest& release = m_release->manifest;
    for (const CModuleInfo* module : m_downloadList) {
        if (IsCancelRequested())
            return false;
        Download download{module->path, module->name, true, true, 0};
        download.archiveEntry = release.FindArchive(module->path, ArchiveNameFor(module->name));
        download.fileEntry = release.FindFile(module->path, module->name);
        if (download.archiveEntry == nullptr || download.fileEntry == nullptr ||
            (module->size != 0 && module->size != download.fileEntry->size)) {
            Report(kMsgVerifyFailed, EBADMSG);
            return false;
        }
        download.maxBytes = download.archiveEntry->size;
        SetStatusTextFormat(kMsgDownloading, module->path.substr(1) + module->name);
        if (!FetchWithRetry(download))
            return false;
    }
    return true;
}

namespace {

constexpr const char* kRestorePendingMark = "RESTORE_PENDING";

// One file the install replaces.
struct Replacement {
    std::string source;  // the checked new file in TEMP_DOWNLOAD
    std::string target;  // its place in the install
    std::string backup;  // the old file's copy in TEMP_DOWNLOAD/Backup
    std::string folder;
    bool existed = false;
};

// Puts back every replaced file, newest first: the old file from its backup, or no file where
// there was none. False when any could not be put back (the backups then stay).
bool Restore(const std::vector<Replacement>& replaced, std::size_t count, int& error) {
    bool restored = true;
    for (std::size_t i = count; i-- > 0;) {
        const Replacement& step = replaced[i];
        const int result = step.existed ? ::rename(step.backup.c_str(), step.target.c_str())
                                        : ::unlink(step.target.c_str());
        if (result != 0 && !(errno == ENOENT && !step.existed)) {
            error = errno;
            restored = false;
        }
    }
    return restored;
}

}  // namespace

bool CVersionProcess::Install() {
    const std::string tempRoot = platform::JoinPath(m_installFolder, kTempFolder);
    const std::string backupRoot = platform::JoinPath(tempRoot, kBackupFolder);
    std::vector<Replacement> steps;
    const auto add = [&](const std::string& folder, const std::string& name) {
        steps.push_back(Replacement{TempPath(folder, name),
                                    RecordPath(m_installFolder, folder, name),
                                    RecordPath(backupRoot, folder, name), folder});
    };
    for (const CModuleInfo* module : m_downloadList) {
        if (IsAwaitingLauncher(*module))
            continue;  // The running launcher cannot be replaced: the restart tool swaps it in.
        add(module->path, module->name);
    }
    // The release's own files last, the version list the very last: an install that stops
    // before them is fetched again by the next run.
    add(kDataFolder, std::string(kManifestName));
    add(kDataFolder, std::string(kSignatureName));
    add(kDataFolder, std::string(kVersionListName));

    // Every replaced file is backed up before the first replacement; any failure here leaves
    // the install as it was.
    const auto abandon = [&](int error) {
        Report(kMsgInstallFailed, error);
        std::error_code ignored;
        std::filesystem::remove_all(backupRoot, ignored);
        return false;
    };
    for (Replacement& step : steps) {
        if (auto made = EnsureFolderBelow(m_installFolder, step.folder); !made)
            return abandon(made.error().code);
        struct stat info {};
        if (::lstat(step.target.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return abandon(errno);
            continue;
        }
        if (!S_ISREG(info.st_mode))
            return abandon(EISDIR);
        if (auto made = EnsureFolderBelow(tempRoot, "/" + std::string(kBackupFolder) + step.folder);
            !made)
            return abandon(made.error().code);
        if (auto copied = BackUpFile(step.target, step.backup); !copied)
            return abandon(copied.error().code);
        step.existed = true;
    }

    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (::rename(steps[i].source.c_str(), steps[i].target.c_str()) == 0)
            continue;
        const int error = errno;
        Report(kMsgInstallFailed, error);
        int restoreError = 0;
        if (Restore(steps, i, restoreError)) {
            std::error_code ignored;
            std::filesystem::remove_all(backupRoot, ignored);
        } else {
            // The backups are all that is left of the old files: they stay, marked, and the
            // next run keeps them.
            (void)platform::WriteFileAtomically(platform::JoinPath(backupRoot, kRestorePendingMark),
                                                "");
            Report(kMsgRestoreFailed, restoreError);
        }
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(backupRoot, ignored);
    return true;
}

void CVersionProcess::DeleteUnlisted() {
    for (const CModuleInfo& local : m_localList.modules) {
        if (!local.deleteMark || !IsWritableRecordFolder(local.path) ||
            !IsSafeFileName(local.name) || IsReleaseBookkeeping(local) || IsAwaitingLauncher(local))
            continue;
        // Through real folders only: a link among the folders could point out of the install.
        std::string folder = m_installFolder;
        bool real = true;
        std::string_view rest = std::string_view(local.path).substr(1);
        while (!rest.empty() && real) {
            const std::size_t slash = rest.find('/');
            folder = platform::JoinPath(folder, rest.substr(0, slash));
            rest.remove_prefix(slash + 1);
            struct stat info {};
            real = ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (real)
            ::unlink(RecordPath(m_installFolder, local.path, local.name).c_str());
    }
}

bool CVersionProcess::LauncherAwaitsSwap() const {
    // A new launcher that the restart tool has not swapped in yet, when the installed manifest
    // vouches for it and the launcher in place is not already that one. Without a launcher in
    // the temporary folder there is none, and the manifest and its signature are not read (a
    // run asks three times).
    const std::string waiting = TempPath("/", std::string(kLauncherName));
    struct stat info {};
    if (::lstat(waiting.c_str(), &info) != 0)
        return false;
    auto installed = ReadInstallManifest(m_installFolder, m_settings->publicKey);
    if (!installed)
        return false;
    const ManifestEntry* entry = installed->FindFile("/", kLauncherName);
    return entry != nullptr && CheckFileAgainst(*entry, waiting).ok() &&
           !CheckFileAgainst(*entry, RecordPath(m_installFolder, "/", kLauncherName)).ok();
}

void CVersionProcess::PrepareTempFolder() {
    const std::string tempRoot = platform::JoinPath(m_installFolder, kTempFolder);
    struct stat info {};
    if (::lstat(tempRoot.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(tempRoot.c_str());
    ::mkdir(tempRoot.c_str(), 0755);
    std::vector<std::string> keep;
    if (LauncherAwaitsSwap())
        keep.emplace_back(kLauncherName);
    // The backups of an install that could not be restored.
    const std::string mark = platform::JoinPath(tempRoot, kBackupFolder, kRestorePendingMark);
    if (::lstat(mark.c_str(), &info) == 0)
        keep.emplace_back(kBackupFolder);
    EmptyFolderExcept(tempRoot, keep, {std::string(platform::kDataFolder)});
}

void CVersionProcess::EmptyTempFolder() {
    // The folder and its Data folder, which every run fetches into, stay for the next run.
    const std::string tempRoot = platform::JoinPath(m_installFolder, kTempFolder);
    std::vector<std::string> keep;
    if (LauncherAwaitsSwap())
        keep.emplace_back(kLauncherName);
    EmptyFolderExcept(tempRoot, keep, {std::string(platform::kDataFolder)});
}

void CVersionProcess::RemoveTempFolder() {
    const std::string tempRoot = platform::JoinPath(m_installFolder, kTempFolder);
    std::vector<std::string> keep;
    if (LauncherAwaitsSwap())
        keep.emplace_back(kLauncherName);
    EmptyFolderExcept(tempRoot, keep);
    ::rmdir(tempRoot.c_str());
}
