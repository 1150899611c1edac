#pragma once
// The program's main window: the MDI frame of the screens and, at the same time, a bridge object
// of the client agent (its listener, reply handler and notice handler).
//
// Create brings the menus and communication up; the start-up (app/) runs the login and the
// start-up load around it. The frame turns menu commands and the screens' messages into actions,
// runs the server clock and the shell's timers, handles the loss of the login (re-login: tell the
// user, wait for open dialogs, end, and start the launcher when the case asks for it) and tears
// everything down when the program ends.
//
// UI thread only.

#include <QRect>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/frames/CKXMDIFrameWnd.h"
#include "frame/CMdiClient.h"
#include "frame/ServerClock.h"
#include "notice/NoticeDispatcher.h"
#include "platform/core/SharedLibrary.h"
#include "platform/core/WindowTimers.h"

class QDialog;
class CDialogBarExt;
class CKXFormView;
class CKXDDEServer;
class CKXStatusBar;
class CKXTabCtrl;
class CMdiKeyFilter;

// The message shown when a library the frame loads by name is missing.
std::string LoadErrorText(int code, const std::string& name);

class CMainFrame : public CKXMDIFrameWnd,
                   public CVodavoZeverWnd,
                   public IReloginSlots,
                   private INoticeShell {
public:
    // The notice types the frame handles, in the order it registers them.
    static const std::vector<std::string>& NoticeTypes();
    // The disconnection text of a re-login without a stored text.
    static constexpr const char* kDisconnectedText =
        "サーバとの接続が切断されました。再度ログインしてください。";
    // The library names the frame loads after the start-up load.
    static constexpr const char* kSettingsLibraryFile = "libKXMainSetup.so";
    static constexpr const char* kBusinessLibraryFile = "libKXBizManager.so";

    CMainFrame();
    ~CMainFrame() override;

    // The window's creation: the clock pane, the menus from Data/Menu.dat and the keyboard
    // filter; with bringUpComm, communication (initComm, startComm). False when communication
    // could not be set up (the error was shown).
    bool Create(bool bringUpComm = true);

    // --- start-up ---
    void SetLoggedIn(bool loggedIn) { m_bLoggedIn = loggedIn; }
    bool IsLoggedIn() const { return m_bLoggedIn; }
    // Starts the server clock from the login reply's "responseDateTime"; false when it is empty.
    bool StartServerClock(const std::string& responseDateTime);
    CServerClock& ServerClock() { return m_clock; }
    // Starts the chart service of the communication stack for the login id; the teardown tells
    // the feed the session closes and stops it. False without communication or a chart service.
    bool StartChartService(const std::string& loginId);
    // The placement recorded right after the creation: the start-up puts the frame back there.
    void RecordNormalPlacement() { m_normalRect = geometry(); }
    const QRect& GetNormalPlacement() const { return m_normalRect; }
    // Before the login ends the frame is parked: shown as far as the program is concerned (at
    // (0, -2000), its size kept), but never mapped on the screen, where a window manager would
    // pull an off-screen window back into view behind the login dialog.
    void ParkOffScreen();
    bool IsParked() const { return m_bParked; }
    // After the login: hides the frame, ends the parking and puts it at the recorded placement.
    // Its next show maps it on the screen.
    void HideAtNormalPlacement();
    // Shows the frame at the recorded placement (the start-up's end, until a layout places it).
    void ShowAtNormalPlacement();
    // After a successful start-up load: title, listener, background, clock pane, notice
    // handlers, the settings library and the business library's exports.
    void OnPostStartupSetup();
    // The business-date timer (30 minutes), started at the end of the start-up load.
    void StartBusinessDateTimer();
    // The running business-date timer (its id is that of the timer messages it sends).
    const platform::ScopedTimer& BusinessDateTimer() const { return m_businessDateTimer; }
    // Before the login: in 10 ms the frame parks itself off-screen and shows (once).
    void StartShowFrameTimer();
    // After the login: in 500 ms the start-up load runs (once).
    void StartStartupLoadTimer();

    // What the start-up load does, set by the start-up: timer 5100 calls startupLoad, message
    // 3657 runInitProgress, message 3658 closeInitProgress.
    std::function<void()> startupLoad;
    std::function<void()> runInitProgress;
    std::function<void()> closeInitProgress;
    // The toolbar form the dialog bar hosts, made with the bar as parent (null: an empty bar),
    // and its tab control of open screens (null: none).
    std::function<QWidget*(QWidget* parent)> makeToolbarForm;
    std::function<CKXTabCtrl*(QWidget* form)> toolbarTabs;
    // What ends the program after the teardown (QCoreApplication::exit by default).
    std::function<void()> quitApplication;
    // The start-up progress dialog: the re-login closes it itself, so it does not wait for it.
    std::function<bool(const QDialog*)> isStartupProgress;

    // --- re-login and exit ---
    platform::MessageResult OnRelogin(platform::WParam wParam, platform::LParam lParam);
    bool IsRestartRequested() const { return m_bRestart; }
    // ID_APP_EXIT: the teardown without a question, then the end of the program.
    void ExitProgram();
    bool IsTornDown() const { return m_bTornDown; }

    // --- what the frame shows ---
    const std::string& GetClockText() const { return m_strClockText; }
    CKXStatusBar* GetStatusBar() const { return m_pStatusBar; }
    CDialogBarExt* GetDialogBar() const { return m_pDialogBar; }
    // The toolbar form the dialog bar hosts, when it is a form; else null.
    CKXFormView* ToolbarForm() const;
    CMdiClient& GetMdiBackground() { return m_background; }
    bool HasSettingsLibrary() const { return m_settingsLibrary.isLoaded(); }
    bool HasBusinessLibrary() const { return m_businessLibrary.isLoaded(); }
    // The rate server, made by the post-start-up setup; null before it and after the teardown.
    CKXDDEServer* GetDdeServer() const { return m_pDdeServer.get(); }

    // --- IReloginSlots ---
    bool IsReloginHandling() const override { return IsReloginInProgress(); }
    void SetReloginText(const std::string& text) override { SetReloginMessage(text); }
    platform::WindowHandle ReloginWindow() const override { return handle(); }

    platform::MessageResult WindowProc(platform::Message& message) override;
    platform::WindowHandle GetOwnWindowHandle() const override { return handle(); }

    // --- client agent ---
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    void onReloginRequired(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    void onRealTimeServiceStarted(kxl::VodavoZever* agent, bool started) override;
    // The five notice types (NoticeDispatcher.h); price notices go to the price feed.
    void onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) override;

    // --- notices ---
    CNoticeDispatcher& Notices() { return m_notices; }
    // The text of status-bar pane 1 (the last order notice).
    const std::string& GetOrderStatusText() const { return m_strOrderStatus; }
    // The message pane while the prices are not current.
    static constexpr const char* kPricesNotCurrentText =
        "価格配信が停止しています。ただ今通信回復中です。しばらくお待ちください。";
    static constexpr platform::ui::ColorRef kPricesNotCurrentColor = platform::ui::Rgb(192, 0, 0);

protected:
    // The close box and the system menu's close ask before the program logs out.
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCommand(int32_t id);
    platform::MessageResult OnOpenScreen(const std::string& screenNo, const std::string& parameter);
    // The quick-order terms before the quick-order screen is first used; false when refused.
    bool AcceptQuickOrder();
    void OpenMainSetup(int32_t pageId);
    void OnTimer(uintptr_t id);
    void RequestBusinessDate();
    void OnShowFrameTimer();
    void OnStartupLoadTimer();
    void OnReloginExitTimer();
    void OnOrderSettingChange(platform::WParam kind);
    void ApplyBackground(bool repaint);
    // The status-bar icons by key ("00", "11", "12", "13", "21") and the clock icon.
    void LoadStatusIcons();
    // The dialog bar along the top with the toolbar form; its tab control goes to the frame and
    // the screen manager.
    void CreateDialogBar();
    void ApplyEnvironmentTitle();
    void SetClockText(const std::string& text);
    // Starts the launcher when asked, then ends the start-up progress and the program.
    void FinishRelogin();
    // WM_DESTROY: everything the frame started, stopped in reverse.
    void Teardown();
    void* BusinessExport(const char* name);
    // AddOrderMsgData of the business library, looked up on the first use after it loaded.
    void* AddOrderMsgDataEntry();

    // --- INoticeShell ---
    void ShowOrderStatus(const std::string& text) override;
    bool IsShellMinimized() const override { return isMinimized(); }
    bool AddOrderMessage(const tagOrderMsgInfo& row, int showCommand) override;
    void EndLoginByNotice(const SystemNoticeAction& action) override;
    bool LoadLibraryOnce(platform::SharedLibrary& library, const char* file);

    // The frame's own timers, each with an allocated id.
    static constexpr platform::WindowTimers::TimerId kFirstAllocatedTimer = 6000;
    platform::WindowTimers m_timers{handle(), kFirstAllocatedTimer};
    platform::ScopedTimer m_showFrameTimer{m_timers, [this] { OnShowFrameTimer(); }};
    platform::ScopedTimer m_startupLoadTimer{m_timers, [this] { OnStartupLoadTimer(); }};
    // Asks the gateway for the current business date every 30 minutes, keeping the session alive.
    platform::ScopedTimer m_businessDateTimer{m_timers, [this] { RequestBusinessDate(); }};
    // Waits for the open dialogs after the loss of the login, then exits.
    platform::ScopedTimer m_reloginExitTimer{m_timers, [this] { OnReloginExitTimer(); }};
    CServerClock m_clock;
    CNoticeDispatcher m_notices{*this};
    std::string m_strOrderStatus;
    // AddOrderMsgData of the business library, looked up once.
    void* m_pAddOrderMsgData = nullptr;
    bool m_bAddOrderMsgDataLooked = false;
    CKXStatusBar* m_pStatusBar = nullptr;
    CDialogBarExt* m_pDialogBar = nullptr;
    CMdiClient m_background;
    std::map<std::string, std::shared_ptr<const platform::ui::Bitmap>> m_statusIcons;
    std::shared_ptr<const platform::ui::Bitmap> m_clockIcon;
    std::string m_strClockText;
    CMdiKeyFilter* m_pKeyFilter = nullptr;
    QRect m_normalRect;
    platform::SharedLibrary m_settingsLibrary;
    platform::SharedLibrary m_businessLibrary;
    bool m_bCommUp = false;
    bool m_bChartStarted = false;
    bool m_bParked = false;
    bool m_bListening = false;
    bool m_bLoggedIn = false;
    bool m_bRestart = false;
    bool m_bExiting = false;
    bool m_bTornDown = false;
    std::unique_ptr<CKXDDEServer> m_pDdeServer;
    // While the prices are not current the message pane says so, in red and bold, in place of
    // the last order message, which comes back when they are current again.
    void ShowPricesCurrent(bool current);
    bool m_bPricesCurrent = true;
    PriceSubscription m_pricesCurrent;
};
