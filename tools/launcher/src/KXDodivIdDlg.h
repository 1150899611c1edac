#pragma once
// The launcher's start-up window: a borderless 398 x 180 window with its background picture, a
// status line, a progress bar and three picture buttons (proxy settings, retry, exit). It is the
// update run too (CVersionProcess): the run executes on one worker thread at a time.
//
// A second after it is shown it reads [VERSION] DOWNLOAD of Config/System.ini in the install
// folder. Any value but "1" means no update check: the run counts as succeeded at once. "1"
// starts the run.
//
// Threads: the worker never touches a widget and never waits for the window. Everything it
// reports (status texts, the connection state, progress, errors, the end of the run) is posted
// to the UI thread; a notice it must show (maintenance, the program running) is posted too, and
// the worker waits for the answer only while no cancel is requested. The UI thread never waits
// for a running worker: a retry asked for during a run (the retry button, a changed proxy)
// starts when that run has reported its end; the window's end asks the run to exit, which ends
// it within a fraction of a second, and only then joins it.
//
// After a run:
// - exit was asked for: the window ends with kIdCancelButton;
// - cancelled: "ファイルのダウンロード処理を中断しました。" and the three buttons;
// - a reported error: the buttons and the error's text in a message box;
// - failed otherwise: the buttons, or the end of the window after a maintenance notice;
// - succeeded: "クオルヴェクスZentiqを起動中...", then the restart tool "VARENDA VodazarEv" with
//   "/OK" when the run replaced the launcher, else the program "Quorvex Zentiq" with "/OK" (an
//   argument vector, no shell) a second later; the window ends with kIdOkButton.
// A failed run's status line is the connection text for the network errors 12007, 12029 and 1,
// "バージョン処理に失敗しました。" otherwise. The connecting and connected texts show once in the
// window's life.
//
// Enter, Escape and the window manager's close do nothing. A left press in the top 26 pixels
// drags the window.

#include <QDialog>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "update/VersionProcess.h"

class QLabel;
class QProgressBar;
class QWindow;
class CKXButtonS;

inline constexpr int32_t kIdBackgroundButton = 3;
inline constexpr int32_t kIdStatusStatic = 1000;
inline constexpr int32_t kIdProgressBar = 1001;
inline constexpr int32_t kIdProxyButton = 1007;
inline constexpr int32_t kIdRetryButton = 1008;
inline constexpr int32_t kIdExitButton = 1028;

inline constexpr const char* kStartingText = "クオルヴェクスZentiqを起動中...";
inline constexpr const char* kRunFailedText = "バージョン処理に失敗しました。";
inline constexpr const char* kConnectionFailedText =
    "インターネット接続に失敗しました。\n接続環境を再度ご確認ください。";
inline constexpr const char* kRetryText = "バージョン処理を再実施します。";
inline constexpr const char* kProgramStartFailedText = "[Quorvex Zentiq.exe] 起動に失敗しました。";
inline constexpr const char* kRestartToolStartFailedText =
    "[VARENDA VodazarEv.exe] 起動に失敗しました。";

// True for the last network errors a failed run's status line names as a connection failure:
// the name not resolved (12007), no connection (12029) and the connect step failing (1).
bool IsConnectionFailure(int32_t networkError);

// The bar's position for received of total bytes: 0 to 100, 0 while the total is unknown (0).
int ProgressPercent(uint64_t received, uint64_t total);

// Starts a program of the install folder with an argument vector; false when it cannot run.
using ProgramStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder)>;

class CKXDodivIdDlg final : public QDialog, public CVersionProcess {
public:
    // A run in place of the update run (tests): true when the install is current. Called on
    // the worker thread; it must return soon after IsCancelRequested() turns true.
    using VersionRun = std::function<bool(CKXDodivIdDlg&)>;
    // Moves the window with the pointer (the window system's move); false when it cannot.
    using WindowMover = std::function<bool(QWindow*)>;

    // installFolder: the folder of the running launcher; every path is built on it.
    explicit CKXDodivIdDlg(std::string installFolder, QWidget* parent = nullptr);
    // Asks a running run to exit and waits for it.
    ~CKXDodivIdDlg() override;
    CKXDodivIdDlg(const CKXDodivIdDlg&) = delete;
    CKXDodivIdDlg& operator=(const CKXDodivIdDlg&) = delete;

    void SetVersionRun(VersionRun run) { m_versionRun = std::move(run); }
    void SetProgramStarter(ProgramStarter starter) { m_startProgram = std::move(starter); }
    void SetWindowMover(WindowMover mover) { m_moveWindow = std::move(mover); }
    // Milliseconds of the start delay, the retry pause and the pause before the end after the
    // program started (one second; tests shorten it).
    void SetDelayMs(int delayMs) { m_delayMs = delayMs; }

    using CVersionProcess::InstallFolder;

    QLabel* StatusLine() const { return m_status; }
    QProgressBar* ProgressBar() const { return m_progress; }
    CKXButtonS* BackgroundButton() const { return m_background; }
    CKXButtonS* ProxyButton() const { return m_proxy; }
    CKXButtonS* RetryButton() const { return m_retry; }
    CKXButtonS* ExitButton() const { return m_exit; }
    // True while a run's worker has not reported its end.
    bool IsRunning() const { return m_running || m_pausing; }

    // Ends the window once; exec() returns the id.
    void done(int result) override;
    // Enter, Escape and the window manager's close: ignored.
    void reject() override {}
    void accept() override {}

    // Every text the status line showed, oldest first (the last 64).
    const std::vector<std::string>& StatusHistory() const { return m_statusHistory; }

    // CVersionProcess notifications, called by the run on the worker thread (a run set with
    // SetVersionRun may call them too): each is posted to the UI thread. ShowNotice returns once
    // the notice was closed, or at once when a cancel is requested.
    void SetStatusText(const std::string& text) override;
    void ReportError(int32_t messageId, int32_t errorCode) override;
    void OnInternetStatus(int32_t status) override;
    void OnProgress(uint64_t received, bool show, uint64_t total) override;
    void ShowNotice(NoticeKind kind, const std::string& caption, const std::string& text) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StartFirstRun();
    void StartWorker();
    void OnVersionFinished(bool result);
    void OnRetry();
    void BeginRetry();
    void OnExitClicked();
    void OnProxyClicked();
    void ShowFailedState();
    void ShowStatus(const std::string& text);
    void StartNextProgram();
    bool DragFromPress(QPoint inWindow);
    // Runs fn on the UI thread later (dropped when the window is gone).
    void PostToWindow(std::function<void()> fn);

    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    CKXButtonS* m_background = nullptr;
    CKXButtonS* m_proxy = nullptr;
    CKXButtonS* m_retry = nullptr;
    CKXButtonS* m_exit = nullptr;

    // UI thread state.
    bool m_bConnectionShown = false;  // a connecting or connected text was shown
    std::string m_strError;           // text of the last report of the run
    int m_nLastPercent = -1;          // the bar's last position
    bool m_bExitRequested = false;
    bool m_running = false;  // a worker runs
    bool m_pausing = false;  // the pause before a retry's run
    bool m_retryPending = false;
    bool m_started = false;
    bool m_ended = false;

    // Worker side: a connecting or connected text was handed to the UI thread, which shows only
    // the first; later ones are not posted.
    std::atomic<bool> m_connectionPosted{false};

    std::vector<std::string> m_statusHistory;
    std::thread m_worker;
    VersionRun m_versionRun;
    ProgramStarter m_startProgram;
    WindowMover m_moveWindow;
    int m_delayMs = 1000;
    // The window's making began: the start delay counts from here, as the window's
    // initialisation starts with it (the building and showing of the window fall within it).
    const std::chrono::steady_clock::time_point m_createdAt = std::chrono::steady_clock::now();
};
