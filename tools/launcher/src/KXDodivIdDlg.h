#pragma once
// The launcher's start-up window: a borderless 398 x 180 window with a status line, a progress
// bar and three buttons (proxy settings, retry, exit).
//
// A second after it is shown it reads [VERSION] DOWNLOAD of Config/System.ini in the install
// folder. Any value but "1" means no update check: the run counts as succeeded at once. "1"
// starts the version run on a worker thread (one at a time); the worker reports its end to the
// window through Qt's queue, never by touching a widget itself.
//
// When a run succeeds the window shows "クオルヴェクスZentiqを起動中...", starts the program
// "Quorvex Zentiq" of the install folder with the single argument "/OK" (an argument vector, no
// shell), waits a second and ends with kIdOkButton. A failed run leaves the window open with
// retry and exit usable; exit ends it with kIdCancelButton. Enter, Escape and the window
// manager's close do nothing: the window ends only through these paths.
//
// UI thread only, except the version run, which runs on the worker.

#include <QDialog>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

// Starts a program of the install folder with an argument vector; false when it cannot run.
using ProgramStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder)>;
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder);

class CKXDodivIdDlg final : public QDialog {
public:
    // The version run: true when the install is current. Called on the worker thread; it must
    // return when IsCancelRequested() turns true.
    using VersionRun = std::function<bool(CKXDodivIdDlg&)>;

    // installFolder: the folder of the running launcher; every path is built on it.
    explicit CKXDodivIdDlg(std::string installFolder, QWidget* parent = nullptr);
    // Waits for a running worker before the window goes.
    ~CKXDodivIdDlg() override;
    CKXDodivIdDlg(const CKXDodivIdDlg&) = delete;
    CKXDodivIdDlg& operator=(const CKXDodivIdDlg&) = delete;

    // The run the worker executes; without one a run fails (the install cannot be checked).
    void SetVersionRun(VersionRun run) { m_versionRun = std::move(run); }
    void SetProgramStarter(ProgramStarter starter) { m_startProgram = std::move(starter); }
    // Milliseconds of the start delay and of the pause before and after starting the program
    // (one second; tests shorten it).
    void SetDelayMs(int delayMs) { m_delayMs = delayMs; }

    bool IsCancelRequested() const { return m_cancelRequested.load(); }
    const std::string& InstallFolder() const { return m_installFolder; }

    QLabel* StatusLine() const { return m_status; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* ProxyButton() const { return m_proxy; }
    QPushButton* RetryButton() const { return m_retry; }
    QPushButton* ExitButton() const { return m_exit; }

    // Ends the window; exec() returns the id.
    void done(int result) override;
    // Escape and the window manager's close: ignored.
    void reject() override {}
    void accept() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StartFirstRun();
    void StartWorker();
    void JoinWorker();
    void OnVersionFinished(bool result);
    void OnRetry();
    void OnExitClicked();
    void ShowFailedState();
    void SetStatusText(const std::string& text);

    std::string m_installFolder;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_proxy = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_exit = nullptr;

    VersionRun m_versionRun;
    ProgramStarter m_startProgram = StartDetachedProgram;
    int m_delayMs = 1000;
    bool m_started = false;
    bool m_runReported = false;
    bool m_exitRequested = false;
    bool m_ended = false;
    std::atomic<bool> m_cancelRequested{false};
    std::thread m_worker;
};
