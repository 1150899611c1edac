#pragma once
// The update run of the launcher: CVersionProcess brings the install up to date from the update
// server before the program starts.
//
// One run (RunVersionProcess, on the launcher's worker thread) reads [VERSION] URL and ROOT,
// [SYSENV] TYPE and DIRECT_LOGIN of Config/System.ini and [PROXY] of Config/CommInfo.ini, empties
// TEMP_DOWNLOAD (keeping a new launcher that waits for the restart tool), fetches the maintenance
// notice "maintenance.dat" (shown through ShowNotice when its first character is "1"), the
// signed manifest of the release, and the version list "Version.dat" as its archive. When the
// list's header equals the install's, nothing is installed: the fetched files are removed and
// TEMP_DOWNLOAD with its empty Data folder stays for the next run. Otherwise, unless this install's
// program runs for this user, it fetches the archive of every changed record, checks every
// archive and file against the manifest, backs up every file it will replace, replaces them by
// rename (the manifest and Version.dat last) and only then deletes the files the server no
// longer lists, and removes TEMP_DOWNLOAD. A failure before the first replacement leaves the
// install untouched; a failure during the replacement restores every replaced file from its backup,
// byte for byte.
//
// Requests go to the environment's folder ("/prod", "/test", "/demo") followed by ROOT, the
// record's folder and its (archive) name, and carry "?<key>=<access value>"; the access value is
// [VERSION] ACCESS_KEY with a built-in default and is masked wherever a request is shown. TLS
// peers are always verified (Data/g-cacert.pem when the install has it, else the system's
// store); plain http is accepted only for localhost.
//
// Threads: every operation but RequestCancel, RequestExit and IsCancelRequested belongs to the
// worker thread that runs the run; the notification operations are called on that thread, and an
// override that touches widgets must hand the work to the UI thread (ShowNotice waits for the
// answer there). One run at a time per object.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "update/VersionList.h"

namespace launcher::update {
class UpdateConnection;
}

// The version list types under the names the run uses.
using launcher::update::CModuleInfo;
using launcher::update::VersionList;

// Message ids of the run's reports and status texts (VersionMessageText gives the text).
enum VersionMessageId : int32_t {
    kMsgRequestFailed = 104,     // a request cannot be sent or is not answered with 200
    kMsgCancelled = 106,         // the download was cancelled
    kMsgConnected = 107,         // connected to the download server
    kMsgServerUrlInvalid = 110,  // [VERSION] URL cannot be used
    kMsgConnectFailed = 111,     // the connection cannot be set up
    kMsgTransferFailed = 114,    // the transfer or the extraction failed
    kMsgDownloading = 116,       // "%1をダウンロード中..."
    kMsgWriteFailed = 124,       // a received chunk cannot be written
    kMsgInstallFailed = 125,     // a backup, rename or copy of the install failed
    kMsgRestoreFailed = 126,     // the install could not be restored from its backups
    kMsgVerifyFailed = 127,      // the release failed its signature, digest or name checks
    kMsgConnecting = 129,        // connecting to the download server
};

// The text of a message id (UTF-8); empty for an unknown id.
std::string VersionMessageText(int32_t id);

// Codes of the last network error (LastNetworkError).
inline constexpr int32_t kNetErrorNameNotResolved = 12007;
inline constexpr int32_t kNetErrorCannotConnect = 12029;
inline constexpr int32_t kNetErrorTimeout = 12002;
inline constexpr int32_t kNetErrorConnectionAborted = 12030;
inline constexpr int32_t kNetErrorInvalidCertificate = 12045;
// The connect step failed for a reason of its own (no session could be made).
inline constexpr int32_t kNetErrorConnectStep = 1;

// Status codes of OnInternetStatus.
inline constexpr int32_t kStatusConnecting = 20;
inline constexpr int32_t kStatusConnected = 21;

// What ShowNotice shows.
enum class NoticeKind {
    Maintenance,     // the maintenance notice, in the launcher's message dialog
    ProgramRunning,  // "the program is running", in a message box with OK
};

// The texts of the program-running box and the default maintenance notice.
inline constexpr std::string_view kProgramRunningText =
    "クオルヴェクスZentiqが既に実行されています。\nバージョン処理のためにクオルヴェクスZentiqを終了"
    "してください。";
inline constexpr std::string_view kDefaultMaintenanceText =
    "システムメンテナンスのため、サービスを一時停止させていただいております。\n大変ご不便をお掛け"
    "いたしますが、何卒ご了承いただきますよう、お願い申し上げます。";
inline constexpr std::string_view kNoticeCaption = "クオルヴェクスZentiq";

class CVersionProcess {
public:
    // installFolder: the folder of the running launcher; every path is built on it.
    explicit CVersionProcess(std::string installFolder);
    virtual ~CVersionProcess();
    CVersionProcess(const CVersionProcess&) = delete;
    CVersionProcess& operator=(const CVersionProcess&) = delete;

    // The whole run, on the worker thread. True when the install is current or was brought up
    // to date; false when the run failed or was cancelled (ReportError said why where a report
    // applies). Clears a cancel request left from an earlier run unless exit was requested.
    bool RunVersionProcess();

    // Any thread. Asks the running run to stop: a transfer in progress ends within a fraction of
    // a second, a retry wait at once, and the run returns false without installing.
    void RequestCancel() { m_cancelRequested.store(true); }
    // Any thread. A cancel that stays set for the next run too: the launcher is ending.
    void RequestExit() {
        m_exitRequested.store(true);
        m_cancelRequested.store(true);
    }
    virtual bool IsCancelRequested() const { return m_cancelRequested.load(); }

    // Results of the runs, read on the UI thread after a run ended.
    // The launcher's own program was among the new files: it waits in TEMP_DOWNLOAD for the
    // restart tool. Never cleared once set.
    bool LauncherReplaced() const { return m_launcherReplaced.load(); }
    // The maintenance notice was shown in this or an earlier run. Never cleared once set.
    bool MaintenanceShown() const { return m_maintenanceShown.load(); }
    // 12007 or 12029 when a report of the run carried that code, 1 when the connect step could
    // not make a session, 0 otherwise; reset at each connect.
    int32_t LastNetworkError() const { return m_lastNetworkError.load(); }

    const std::string& InstallFolder() const { return m_installFolder; }
    // The lists of the last run (worker thread, or after the run ended).
    const VersionList& LocalList() const { return m_localList; }
    const VersionList& ServerList() const { return m_serverList; }

    // Test and tuning seams (set before a run).
    // The pause between fetch attempts (3 x 1 s) and between checks of the running program
    // (1 s).
    void SetRetryPause(std::chrono::milliseconds pause) { m_retryPause = pause; }
    // A transfer that receives nothing for this long fails (default 30 s).
    void SetStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }
    // The release serial of this launcher (default: LauncherReleaseSerial, the build's): no
    // release older than it is installed.
    void SetReleaseSerial(uint64_t serial) { m_releaseSerial = serial; }
    // Whether this install's program runs for this user (default: ProgramRunsFromInstall).
    void SetProgramRunningCheck(std::function<bool()> check) {
        m_programRunning = std::move(check);
    }

protected:
    // Notification operations; the base versions do nothing visible.
    // A transfer's status: kStatusConnecting when a connection is being made, kStatusConnected
    // when it is up.
    virtual void OnInternetStatus(int32_t status) { (void)status; }
    // A failure of the run: a message id and a code (the HTTP status for an answer other than
    // 200, a kNetError code, an errno). The last report of a run is the one to show.
    // 12007 and 12029 have become LastNetworkError() before this is called.
    virtual void ReportError(int32_t messageId, int32_t errorCode) {
        (void)messageId;
        (void)errorCode;
    }
    virtual void SetStatusText(const std::string& text) { (void)text; }
    // Download progress of the module archives: called only when the whole percentage
    // (received * 100 / total, never above 100) grows, so at most 101 times a run.
    virtual void OnProgress(uint64_t received, bool show, uint64_t total) {
        (void)received;
        (void)show;
        (void)total;
    }
    // Shows a notice and returns once it was closed; on the worker thread, so an override
    // shows it on the UI thread and waits. The base shows nothing.
    virtual void ShowNotice(NoticeKind kind, const std::string& caption, const std::string& text) {
        (void)kind;
        (void)caption;
        (void)text;
    }

    // A line for the launcher's log, about what the run found and acted on without a report
    // (an install manifest that cannot be read, say). The base writes it to standard error.
    virtual void LogLine(const std::string& line);

    void SetStatusTextId(int32_t id);
    void SetStatusTextFormat(int32_t id, const std::string& insert);

private:
    struct RunSettings;
    struct Download;
    struct Release;
    enum class FetchResult { Ok, Failed, Refused };

    bool RunCheck();
    bool ReadSettings();
    bool Connect();
    // body, when given, receives the fetched file's bytes (the extracted file's for an archive).
    bool FetchWithRetry(const Download& download, std::string* body = nullptr);
    FetchResult FetchOnce(const Download& download, std::string* body);
    bool FetchRelease();
    bool CheckMaintenance(const std::string& notice);
    bool CheckServerList();
    bool WaitForProgramToEnd();
    bool PauseUnlessCancelled(int steps);
    void CompareLists();
    bool FetchModules();
    bool Install();
    void DeleteUnlisted();
    bool LauncherAwaitsSwap() const;
    void PrepareTempFolder();
    // After an install: TEMP_DOWNLOAD goes (a launcher waiting for the restart tool stays).
    void RemoveTempFolder();
    // After a run that installed nothing: everything fetched goes, the folders stay.
    void EmptyTempFolder();
    void AddProgress(int64_t bytes);
    void Report(int32_t messageId, int32_t errorCode);
    std::string TempPath(const std::string& folder, const std::string& name) const;

    std::string m_installFolder;
    std::unique_ptr<RunSettings> m_settings;
    std::unique_ptr<launcher::update::UpdateConnection> m_connection;
    std::unique_ptr<Release> m_release;
    VersionList m_localList;
    VersionList m_serverList;
    std::vector<const CModuleInfo*> m_downloadList;
    uint64_t m_bytesReceived = 0;
    uint64_t m_totalArchiveBytes = 0;
    int m_lastPercent = -1;

    std::atomic<bool> m_launcherReplaced{false};
    std::atomic<bool> m_maintenanceShown{false};
    std::atomic<int32_t> m_lastNetworkError{0};
    std::atomic<bool> m_cancelRequested{false};
    std::atomic<bool> m_exitRequested{false};

    std::chrono::milliseconds m_retryPause{1000};
    std::chrono::milliseconds m_stallTimeout{30000};
    uint64_t m_releaseSerial = 0;
    std::function<bool()> m_programRunning;
};
