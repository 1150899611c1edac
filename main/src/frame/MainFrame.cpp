/*
 * Runs the main window from start-up to exit. Create builds the status bar, the menus and, on
 * request, the communication stack; OnPostStartupSetup later adds the listeners, the toolbar, the
 * rate server and the two libraries. WindowProc spreads window messages over the screens, dialogs
 * and libraries, while replies and notices arrive through the client agent's callbacks. Logging
 * out, closing the window and losing the login meet in ExitProgram, whose Teardown runs once and
 * takes the communication stack down last.
 */
#include "frame/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLayout>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/lists/PagedListLoader.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/ScreenOpener.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/menus/MenuRecord.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "dde/CKXDDEServer.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/NoticeDlg.h"
#include "dialogs/VersionInfoDlg.h"
#include "frame/MdiKeyFilter.h"
#include "frame/ShellMessages.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MessageBox.h"
#include "ratesheet/CRateSheet.h"
#include "relogin/Launcher.h"
#include "relogin/OpenDialogs.h"
#include "statusbar/CDialogBarExt.h"
#include "statusbar/CKXStatusBar.h"
#include "tradeagent-api/ChartService.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

constexpr const char* kQuickOrderScreen = "2006";
constexpr const char* kOrderStatusIcon = "21";
constexpr const char* kNormalTitle = "Quorvex Zentiq";
// 1,800,000 ms are 30 minutes.
constexpr std::chrono::milliseconds kBusinessDatePeriod{1'800'000};
constexpr std::chrono::milliseconds kReloginCheckPeriod{1000};

// The C exports of the business library and the settings library.
using AddOrderMsgDataFn = int (*)(const void* record, int showCommand);
using VoidFn = void (*)();
using HideOrderMsgDlgFn = int (*)();
using ThemeFn = int (*)(int theme);

// Recognises the frame's own periodic request, so that its replies, timeouts and errors stay
// unseen by the user. A null request is not one.
bool IsFrontDateRequest(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request) {
    return request && request->header().getMessageTypeId() == kPathGetCurrentFrontDate;
}

// The chart service of the communication stack; null without one.
kxl::ChartService* ChartServiceOfStack() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    return container != nullptr ? container->getChartService() : nullptr;
}

void ClearLinkItem(const std::string& key) {
    // Setting a null pointer under the key removes what a screen would have picked up there; an
    // empty key names no item and is skipped.
    if (!key.empty())
        DataLinkManager()->SetLinkDataItemPtr(0, key, nullptr, 1, 0);
}

}  // namespace

std::string LoadErrorText(int code, const std::string& name) {
    return "読み込みエラー " + std::to_string(code) + " : " + name;
}

const std::vector<std::string>& CMainFrame::NoticeTypes() {
    // One list serves both adding and removing the handlers, which keeps OnPostStartupSetup and
    // Teardown in step.
    static const std::vector<std::string> types = {"reloadContract", "system_notification", "order",
                                                   "execution", "notification"};
    return types;
}

CMainFrame::CMainFrame() {
    setWindowTitle(kNormalTitle);
    quitApplication = [] { QCoreApplication::exit(0); };
    // The re-login code holds this pointer until the destructor sets it back to null.
    SetReloginSlots(this);
}

CMainFrame::~CMainFrame() {
    // The background is drawn by a member that goes before the client does.
    if (GetMdiClient() != nullptr)
        GetMdiClient()->setBackgroundPainter(nullptr);
    // Does nothing after ExitProgram, which has already run it; it matters for a frame destroyed
    // without that exit.
    Teardown();
    SetReloginSlots(nullptr);
    // What the program loaded by name goes with the frame.
    m_settingsLibrary.close();
    // The function lives in the business library, so it must be called before the library is
    // closed.
    if (auto deleteOrderMessages = reinterpret_cast<VoidFn>(BusinessExport("DeleteOrderMsgDlg")))
        deleteOrderMessages();
    m_businessLibrary.close();
}

bool CMainFrame::Create(bool bringUpComm) {
    m_pStatusBar = new CKXStatusBar(this);
    setStatusBar(m_pStatusBar);
    m_pStatusBar->SetIndicators({CKXStatusBar::kIndicatorClock, CKXStatusBar::kIndicatorMessage,
                                 CKXStatusBar::kIndicatorCaps, CKXStatusBar::kIndicatorNum});
    m_pStatusBar->SetPaneStyle(0, CKXStatusBar::kPaneNormal);
    m_pStatusBar->SetPaneWidth(0, 150);
    m_pStatusBar->SetPaneStyle(1, CKXStatusBar::kPaneStretch);
    m_pStatusBar->SetPaneWidth(2, 40);
    m_pStatusBar->SetPaneWidth(3, 44);
    m_pStatusBar->SetOpenScreenWindow(handle());
    // The watch reports later changes; the test after it puts the warning up at once when the feed
    // is not current at start-up.
    m_pricesCurrent =
        PriceFeed().WatchCurrent([this](bool current) { ShowPricesCurrent(current); });
    if (!PriceFeed().IsCurrent())
        ShowPricesCurrent(false);
    m_background.Attach(GetMdiClient());

    MenuManager()->LoadMenuFile();
    SetDefaultMenu();

    // Without the stack m_bCommUp stays false, and StartChartService, OnRelogin and Teardown then
    // leave the communication calls out.
    if (bringUpComm) {
        CVodavoZeverWnd* bridge = VodavoZeverWnd();
        // On failure Create returns before the key filter and the clock's text sink are set up.
        if (!bridge->initComm())
            return false;
        bridge->startComm();
        m_bCommUp = true;
    }

    // Installed on the application, the filter sees the events of all its windows, not just this
    // one. Teardown removes and deletes it.
    m_pKeyFilter = new CMdiKeyFilter(GetMdiClient(), this);
    qApp->installEventFilter(m_pKeyFilter);
    m_clock.SetTextSink([this](const std::string& text) { SetClockText(text); });
    return true;
}

// --- start-up -----------------------------------------------------------------------------------

bool CMainFrame::StartServerClock(const std::string& responseDateTime) {
    return m_clock.Start(responseDateTime);
}

bool CMainFrame::StartChartService(const std::string& loginId) {
    // The service is only looked up while the stack is up; m_bChartStarted then tells Teardown
    // that there is something to stop.
    kxl::ChartService* chart = m_bCommUp ? ChartServiceOfStack() : nullptr;
    if (chart == nullptr)
        return false;
    chart->start(loginId);
    m_bChartStarted = true;
    return true;
}

void CMainFrame::ParkOffScreen() {
    // Shows the window in Qt's sense without putting it on the screen. The flag tells
    // HideAtNormalPlacement to take the attribute back.
    m_bParked = true;
    setAttribute(Qt::WA_DontShowOnScreen, true);
    move(0, -2000);
    show();
}

void CMainFrame::HideAtNormalPlacement() {
    // A login that ended before the parking timer fired must not be parked after it.
    m_showFrameTimer.stop();
    // The window is hidden before the attribute is cleared, so it does not appear here but at the
    // next show().
    hide();
    if (m_bParked) {
        m_bParked = false;
        setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    setGeometry(m_normalRect);
}

void CMainFrame::ShowAtNormalPlacement() {
    setGeometry(m_normalRect);
    show();
    activateWindow();
}

void CMainFrame::OnPostStartupSetup() {
    ApplyEnvironmentTitle();
    if (kxl::VodavoZever* agent = Agent()) {
        agent->addVodavoZeverListener(this);
        // Remembers that the listener was added, so that Teardown removes it only in that case.
        m_bListening = true;
    }
    ApplyBackground(false);
    m_clock.SetShown(true);
    LoadStatusIcons();
    m_pStatusBar->SetPaneIcon(0, m_clockIcon);
    CreateDialogBar();
    // An unreadable login time leaves the pane empty rather than showing a time of -1 fields.
    SetClockText(m_clock.Now().IsValid() ? MasterManager()->GetServerTimeString() : std::string());
    if (kxl::VodavoZever* agent = Agent()) {
        for (const std::string& type : NoticeTypes())
            agent->addMessageHandler(type, "*", this);
        // The price notices go to the process's price feed, once, not through the frame.
        AttachPriceFeed(*agent);
    }
    // The rate server for other programs of the user; a failure leaves it unregistered and
    // silent.
    if (!m_pDdeServer) {
        m_pDdeServer = std::make_unique<CKXDDEServer>();
        m_pDdeServer->Start();
    }
    // Each library on its own: a missing settings library must not keep the business
    // library's exports (the order pop-ups) from loading.
    LoadLibraryOnce(m_settingsLibrary, kSettingsLibraryFile);
    LoadLibraryOnce(m_businessLibrary, kBusinessLibraryFile);
}

// Loads the library unless it is loaded already. A failure is reported to the user once per
// attempt and the start-up goes on, as the callers ignore the result.
bool CMainFrame::LoadLibraryOnce(platform::SharedLibrary& library, const char* file) {
    if (library.isLoaded())
        return true;
    const std::string path = platform::JoinPath(platform::GetAppPath(), file);
    library = platform::SharedLibrary::open(path);
    if (library.isLoaded())
        return true;
    std::error_code ignored;
    // Tells a file that is there but cannot be loaded (ELIBBAD) from one that is missing (ENOENT).
    // With the error_code the check does not throw, and a check that fails counts as missing.
    const int code = std::filesystem::exists(path, ignored) ? ELIBBAD : ENOENT;
    platform::ui::ShowMessageBox(this, LoadErrorText(code, file), {}, platform::ui::kMessageBoxOk);
    return false;
}

// Null when the library is not loaded, so callers test the pointer before each use. The pointer is
// only good while the library stays open.
void* CMainFrame::BusinessExport(const char* name) {
    return m_businessLibrary.isLoaded() ? m_businessLibrary.symbol(name) : nullptr;
}

void CMainFrame::StartBusinessDateTimer() {
    m_businessDateTimer.start(kBusinessDatePeriod);
}

void CMainFrame::StartShowFrameTimer() {
    m_showFrameTimer.start(std::chrono::milliseconds(10));
}

void CMainFrame::StartStartupLoadTimer() {
    m_startupLoadTimer.start(std::chrono::milliseconds(500));
}

void CMainFrame::ApplyEnvironmentTitle() {
    const platform::IniFile ini(
        platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, "System.ini"));
    // The value is read as text first to see whether it is there at all, then as a number. 0 and 1
    // choose a title of their own; any other value keeps the normal one.
    const std::string type = ini.GetString("SYSENV", "TYPE", "");
    if (type.empty())
        return;
    const int32_t value = ini.GetInt("SYSENV", "TYPE", -1);
    if (value == 0)
        setWindowTitle("Quorvex Zentiq ステージング環境");
    else if (value == 1)
        setWindowTitle("Quorvex Zentiq テスト環境");
}

void CMainFrame::ApplyBackground(bool repaint) {
    CLoginInfoManager* login = LoginInfoManager();
    // Updates are held back while colour, picture and mode change, so the client is not painted
    // with a mixture of old and new settings.
    GetMdiClient()->setUpdatesEnabled(false);
    m_background.SetBackColor(login->GetBackColor());
    m_background.LoadBackground(login->GetBackImageFile(), login->GetBackImageUse() != 0);
    m_background.SetDisplayMode(login->GetBackImageDispIdx());
    GetMdiClient()->setUpdatesEnabled(true);
    if (repaint)
        m_background.Repaint();
}

CKXFormView* CMainFrame::ToolbarForm() const {
    // Null before the toolbar exists and also when its form is of another class, so callers must
    // test the result.
    return m_pDialogBar != nullptr ? dynamic_cast<CKXFormView*>(m_pDialogBar->GetForm()) : nullptr;
}

void CMainFrame::CreateDialogBar() {
    if (m_pDialogBar != nullptr)
        return;
    auto* top = new QToolBar(this);
    top->setObjectName("DialogBar");
    top->setMovable(false);
    top->setFloatable(false);
    top->setContextMenuPolicy(Qt::PreventContextMenu);
    top->setStyleSheet("QToolBar { border: 0px; padding: 0px; spacing: 0px; }");
    top->layout()->setContentsMargins(0, 0, 0, 0);
    m_pDialogBar = new CDialogBarExt(top);
    m_pDialogBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The form sets the height, and the bar is then fixed to it; the lower bound of 1 covers a
    // form that reports 0.
    if (m_pDialogBar->Create(makeToolbarForm))
        m_pDialogBar->setFixedHeight(std::max(1, m_pDialogBar->height()));
    top->addWidget(m_pDialogBar);
    addToolBar(Qt::TopToolBarArea, top);
    top->show();
    // The hook may be unset, and the form may have no tabs. When there are some, the frame and the
    // screen manager are given the same tab control and so work on one set of tabs.
    CKXTabCtrl* tabs =
        m_pDialogBar->GetForm() && toolbarTabs ? toolbarTabs(m_pDialogBar->GetForm()) : nullptr;
    if (tabs != nullptr) {
        SetScreenTabCtrl(tabs);
        ScreenManager()->SetScreenTabCtrl(tabs);
    }
}

void CMainFrame::LoadStatusIcons() {
    static constexpr std::pair<const char*, const char*> kIcons[] = {
        {"00", "icon_net.bmp"},
        {"12", "icon_kyoseiOshirase.bmp"},
        {"11", "icon_kyoseirenraku.bmp"},
        {"13", "icon_down.bmp"},
        {"21", "icon_torihiki.bmp"}};
    const std::string folder = platform::JoinPath(platform::GetAppPath(), platform::kImageFolder);
    // The icons are loaded once and found by key later: ShowOrderStatus looks up "21".
    for (const auto& [key, file] : kIcons)
        m_statusIcons[key] = platform::ui::Bitmap::load(platform::JoinPath(folder, file));
    m_clockIcon = platform::ui::Bitmap::load(platform::JoinPath(folder, "icon_clock.bmp"));
}

void CMainFrame::SetClockText(const std::string& text) {
    m_strClockText = text;
    if (m_pStatusBar)
        m_pStatusBar->SetPaneText(0, text);
}

// --- messages -----------------------------------------------------------------------------------

platform::MessageResult CMainFrame::WindowProc(platform::Message& message) {
    switch (message.message) {
        case kCommandMessage:
            // Only the low 16 bits are the command: 0x00010064 gives 100.
            OnCommand(static_cast<int32_t>(message.wParam & 0xFFFF));
            return 0;
        case kSysCommandMessage:
            // Goes through close(), so closeEvent still asks the logout question. Other system
            // commands end here without effect.
            if (message.wParam == kSysCommandClose)
                close();
            return 0;
        case platform::kTimerMessage:
            OnTimer(message.wParam);
            return 0;
        case kOpenScreenMessage:
            return OnOpenScreen(MessageParamText(message.wParam),
                                MessageParamText(static_cast<platform::WParam>(message.lParam)));
        case kThemeChangeMessage:
            // The change is handed to the toolbar form, the open screens and the order pop-ups one
            // by one. The pop-ups belong to the business library and are reached by its export,
            // which is left out when it cannot be found.
            if (CKXFormView* form = ToolbarForm())
                form->ChangeTheme(-1);
            if (m_pDialogBar != nullptr)
                m_pDialogBar->update();
            ScreenManager()->ChangeTheme(-1);
            if (auto changeTheme =
                    reinterpret_cast<ThemeFn>(BusinessExport("ChangeThemeOrderMsgDlg")))
                changeTheme(-1);
            return 0;
        case kFontChangeMessage:
            ScreenManager()->ChangeFont(static_cast<int>(message.wParam));
            return 0;
        case kCurrencyListChangeMessage:
            ScreenManager()->ChangeCurrencyList();
            if (m_pDdeServer)
                m_pDdeServer->OnCurrencyListChange();
            return 0;
        case kDdeLinkRequestMessage:
            // The sheet is given a plain pointer; the server stays owned by the frame and is null
            // until the post-startup set-up has run.
            CRateSheet::Create(this, m_pDdeServer.get());
            return 0;
        case kOrderSettingChangeMessage:
            OnOrderSettingChange(message.wParam);
            return 0;
        case kNoActionMessage1:
        case kNoActionMessage2:
            return 0;
        case kBackgroundChangeMessage:
            ApplyBackground(true);
            return 0;
        case WM_KX_RUN_INIT_PROGRESS:
            if (runInitProgress)
                runInitProgress();
            return 0;
        case WM_KX_CLOSE_INIT_PROGRESS:
            if (closeInitProgress)
                closeInitProgress();
            return 0;
        case WM_KX_RELOGIN:
            return OnRelogin(message.wParam, message.lParam);
        default:
            return CKXMDIFrameWnd::WindowProc(message);
    }
}

void CMainFrame::OnOrderSettingChange(platform::WParam kind) {
    CScreenManager* screens = ScreenManager();
    // Kinds 0 to 3 and 7 have a call of their own on the screens. Any other, such as 5, is passed
    // on as a number to the screens and the toolbar form.
    switch (kind) {
        case 0:
            screens->ChangeAutoNetting();
            break;
        case 1:
            screens->ChangeOrderConfirmNotUse();
            break;
        case 2:
            screens->ChangeOrderQtyButton();
            break;
        case 3:
            screens->ChangeSlipPage();
            break;
        case 7:
            screens->ChangeOrderLeaveNotUse();
            break;
        default:
            screens->OnChangeUserInfo(static_cast<int>(kind));
            if (CKXFormView* form = ToolbarForm())
                form->OnChangeUserInfo(static_cast<int32_t>(kind));
            break;
    }
}

// Asks for the quick-order terms until they are accepted; the acceptance is kept in the login
// info, so later calls return true without a dialog. On false the callers open nothing and clear
// the link item.
bool CMainFrame::AcceptQuickOrder() {
    CLoginInfoManager* login = LoginInfoManager();
    if (login->GetQuickOrderUse())
        return true;
    CQuickAgreeDlg terms(this);
    if (terms.runModal() != platform::ui::kIdOkButton)
        return false;
    login->SetQuickOrderUse(true);
    return true;
}

void CMainFrame::OnCommand(int32_t id) {
    // Leaves without a question, because those who send this command have asked already or are
    // ending a lost login.
    if (id == ID_APP_EXIT) {
        ExitProgram();
        return;
    }
    if (id == ID_APP_ABOUT) {
        CAboutDlg about(this);
        about.runModal();
        return;
    }
    if (id < 1 || id > 10000)
        return;
    char number[16];
    // The menu is searched by a number padded to four places: 42 becomes "  42", 2006 stays
    // "2006", and the upper limit 10000 takes five characters.
    std::snprintf(number, sizeof number, "%4d", id);
    const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(number);
    if (!menu)
        return;
    const std::string& flag = menu->placement;
    // The placement decides first: N, T and B open a screen and D a dialog. Only entries with
    // another placement reach the switch on the command number.
    if (flag == "N" || flag == "T" || flag == "B") {
        if (menu->menuNo == kQuickOrderScreen && !AcceptQuickOrder()) {
            ClearLinkItem("LINK_CURRENCY_INFO");
            return;
        }
        CreateScreen(menu->menuNo, "");
        return;
    }
    if (flag == "D") {
        OpenDialog(menu->menuNo, "");
        return;
    }
    switch (id) {
        case kCmdLayout:
        case kCmdMenuBarEditor:
            // The toolbar form runs the layout dialog (its command 32000) and the menu-bar
            // editor (its command 33000).
            if (CKXFormView* form = ToolbarForm())
                platform::SendWindowMessage(form->GetSafeHwnd(), kCommandMessage,
                                            id == kCmdLayout ? 32000 : 33000, 0);
            return;
        // Uses the same export as AddOrderMessage, but passes no record, only the show command.
        case kCmdOrderMessages:
            if (auto add = reinterpret_cast<AddOrderMsgDataFn>(AddOrderMsgDataEntry()))
                add(nullptr, kOrderMsgShow);
            return;
        case kCmdCloseAllScreens:
            if (auto hide = reinterpret_cast<HideOrderMsgDlgFn>(BusinessExport("HideOrderMsgDlg")))
                hide();
            ScreenManager()->AllScreenClose();
            return;
        case kCmdLogout:
            if (platform::ui::ShowMessageBox(this, kLogoutQuestion, {},
                                             platform::ui::kMessageBoxYesNo) ==
                platform::ui::kIdYes) {
                // Posted and not called, so the exit starts from the message loop after this
                // command has returned.
                platform::PostWindowMessage(handle(), kCommandMessage, ID_APP_EXIT, 0);
            }
            return;
        case kCmdOldDataOnWeb: {
            COldDataGotoWebDlg notice(this);
            notice.runModal();
            return;
        }
        case kCmdVersionInfo: {
            CVersionInfoDlg version(this);
            version.runModal();
            return;
        }
        default:
            if (id >= kCmdFirstSetup && id <= kCmdLastSetup)
                OpenMainSetup(id);
            return;
    }
}

void CMainFrame::OpenMainSetup(int32_t pageId) {
    // Stays quiet here, as LoadLibraryOnce has already told the user when the library failed to
    // load.
    if (!m_settingsLibrary.isLoaded())
        return;
    if (auto open = m_settingsLibrary.function<int(int)>("OpenMainSetup"))
        open(pageId);
}

platform::MessageResult CMainFrame::OnOpenScreen(const std::string& screenNo,
                                                 const std::string& parameter) {
    // The terms come before anything is opened. This path clears the item named by the parameter,
    // where OnCommand clears a fixed one.
    if (screenNo == kQuickOrderScreen && !AcceptQuickOrder()) {
        ClearLinkItem(parameter);
        return 0;
    }
    // Text without a leading number gives 0. The number only picks out the dialogs and set-up
    // pages; CreateScreen below still gets the original text.
    const int32_t number = std::atoi(screenNo.c_str());
    if (number == kCmdOldDataOnWeb || number == kCmdVersionInfo) {
        // OnCommand looks the number up in the menu first, so the dialog opens only when the menu
        // has an entry for it.
        OnCommand(number);
        return 0;
    }
    if (number >= kCmdFirstSetup && number <= kCmdLastSetup) {
        OpenMainSetup(number);
        return 0;
    }
    // The asking screen is the active one: a new screen without a place stands beside it.
    const ScopedScreenOpener opener(GetMdiClient() ? GetMdiClient()->activeFrame() : nullptr);
    // When no screen came up, nobody is left to take the link data, so it is cleared.
    if (!CreateScreen(screenNo, parameter))
        ClearLinkItem(parameter);
    return 0;
}

void CMainFrame::OnShowFrameTimer() {
    m_showFrameTimer.stop();
    ParkOffScreen();
}

void CMainFrame::OnStartupLoadTimer() {
    // Stopped before the load, so that a tick during the load cannot start it again.
    m_startupLoadTimer.stop();
    if (startupLoad)
        startupLoad();
}

void CMainFrame::OnReloginExitTimer() {
    // The timer goes on running while a dialog holds the exit back, and each tick tries again.
    if (IsAnyDialogVisible(isStartupProgress))
        return;
    m_reloginExitTimer.stop();
    FinishRelogin();
}

void CMainFrame::OnTimer(uintptr_t id) {
    m_timers.dispatch(id);
}

void CMainFrame::RequestBusinessDate() {
    // This request is what keeps the session alive: its message type lets IsFrontDateRequest
    // recognise it, and onReply drops the answer unread.
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathGetCurrentFrontDate);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    asyncRequest(message, this, nullptr, false);
}

// --- client agent -------------------------------------------------------------------------------

void CMainFrame::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                         const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void*) {
    if (IsFrontDateRequest(request))
        return;
    std::string status, code, text;
    // Fills status, code and text from the reply; only a status other than OK goes on to a
    // message.
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, "CMainFrame");
    if (status == kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK)
        return;
    // On a re-login code the texts come back empty: the re-login tells the user.
    const std::string message = ListReplyErrorText(code, text);
    if (!message.empty())
        KXMessageBoxEx(this, message, "", 0);
}

void CMainFrame::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void*) {
    // Qt keeps override cursors on a stack, so the periodic request must not take one off that
    // belongs to another request.
    if (!IsFrontDateRequest(request))
        QApplication::restoreOverrideCursor();
}

void CMainFrame::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                         const kxl::ErrorInfo& error, void* user) {
    // The bridge's handling: a redirect to the maintenance page starts the re-login, any other
    // error only ends the wait state.
    if (!IsFrontDateRequest(request))
        CVodavoZeverWnd::onError(request, error, user);
}

void CMainFrame::onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) {
    showError(error);
}

void CMainFrame::onReloginRequired(kxl::VodavoZever*, const kxl::ErrorInfo&) {
    // A request before the login, or while a re-login is running, is ignored. The arguments 0 and
    // 1 choose the general disconnected text and a restart through the launcher.
    if (m_bLoggedIn && !IsReloginInProgress())
        OnRelogin(0, 1);
}

void CMainFrame::onRealTimeServiceStarted(kxl::VodavoZever*, bool) {
    // Orders, positions, executions and margin are requested anew each time the real-time service
    // starts; only then is an open communication error dialog ended.
    OrderInfoManager()->RequestOrderInfo(true, "0");
    OrderInfoManager()->RequestRelayOrderInfo(true, "0");
    PositionManager()->RequestPositionInfo(true, "0");
    PositionManager()->RequestExecutionHistoryData(true, "0");
    PositionManager()->RequestMarginInfoData(true);
    ScreenManager()->onRealTimeServiceStarted();
    if (GetCommErrorDlg())
        EndCommErrorDlg();
}

// --- notices ------------------------------------------------------------------------------------

void CMainFrame::onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) {
    m_notices.OnNotice(notice);
}

void CMainFrame::ShowOrderStatus(const std::string& text) {
    // The text is kept even when it cannot be shown, so that ShowPricesCurrent can bring it back
    // once the prices are current again.
    m_strOrderStatus = text;
    if (m_pStatusBar == nullptr || !m_bPricesCurrent)
        return;
    const auto icon = m_statusIcons.find(kOrderStatusIcon);
    m_pStatusBar->SetPaneIcon(1, icon != m_statusIcons.end() ? icon->second : nullptr);
    m_pStatusBar->SetPaneText(1, text);
}

void CMainFrame::ShowPricesCurrent(bool current) {
    // Set before anything is drawn, because ShowOrderStatus leaves the pane alone while the flag
    // is false. The order status and the price warning share pane 1, and the warning wins.
    m_bPricesCurrent = current;
    if (m_pStatusBar == nullptr)
        return;
    m_pStatusBar->SetPaneTextEmphasis(
        1, current ? CStatusPaneInfo{}.textColor : kPricesNotCurrentColor, !current);
    if (current) {
        ShowOrderStatus(m_strOrderStatus);
        return;
    }
    m_pStatusBar->SetPaneIcon(1, nullptr);
    m_pStatusBar->SetPaneText(1, kPricesNotCurrentText);
}

void* CMainFrame::AddOrderMsgDataEntry() {
    // The lookup counts as done only once the library is loaded, so an early call does not fix a
    // null result. After that even a missing export is not searched for again.
    if (!m_bAddOrderMsgDataLooked && m_businessLibrary.isLoaded()) {
        m_pAddOrderMsgData = BusinessExport("AddOrderMsgData");
        m_bAddOrderMsgDataLooked = true;
    }
    return m_pAddOrderMsgData;
}

// False means the row was not handed over, because the library or its export is not there.
bool CMainFrame::AddOrderMessage(const tagOrderMsgInfo& row, int showCommand) {
    auto add = reinterpret_cast<AddOrderMsgDataFn>(AddOrderMsgDataEntry());
    if (add == nullptr)
        return false;
    add(&row, showCommand);
    return true;
}

void CMainFrame::EndLoginByNotice(const SystemNoticeAction& action) {
    // Set before OnRelogin, which reads this text back when wParam is 1.
    if (action.text)
        SetReloginMessage(*action.text);
    OnRelogin(action.wParam, action.lParam);
}

// --- re-login and exit --------------------------------------------------------------------------

platform::MessageResult CMainFrame::OnRelogin(platform::WParam wParam, platform::LParam lParam) {
    if (IsReloginInProgress())
        return 0;
    // Set before the message box below: its event loop goes on delivering messages, and a second
    // loss of the login then returns at the test above.
    SetReloginInProgress(true);
    // Only ever switched on here; FinishRelogin reads it to decide whether the launcher is
    // started.
    if (lParam != 0)
        m_bRestart = true;
    if (GetCommErrorDlg())
        EndCommErrorDlg();

    // The business library's re-request timers.
    OrderInfoManager()->StopTimers();
    PositionManager()->StopTimers();

    DataLinkManager()->FireLinkDataEvent(handle(), "LINK_RELOGIN_EVENT", nullptr);
    // Neither the frame nor the add-in broker keeps its session alive any more.
    m_businessDateTimer.stop();
    if (CCommManager* broker = CCommManager::m_pCommManager)
        broker->StopKeepAlive();
    // m_bCommUp stays true although the stack is stopped, because Teardown still has to clean it
    // up.
    if (m_bCommUp)
        VodavoZeverWnd()->stopComm();

    // wParam 1 shows the text stored by SetReloginMessage, any other value the general
    // disconnected text.
    const std::string text = wParam == 1 ? GetReloginMessage() : std::string(kDisconnectedText);
    platform::ui::ShowMessageBox(this, text, {}, platform::ui::kMessageBoxOk);

    // With a dialog still open the exit is put off, and the timer checks again every 1000 ms.
    if (IsAnyDialogVisible(isStartupProgress))
        m_reloginExitTimer.start(kReloginCheckPeriod);
    else
        FinishRelogin();
    return 0;
}

void CMainFrame::FinishRelogin() {
    // The launcher is started while this program still runs. If that fails, the user is told and
    // the program exits all the same.
    if (m_bRestart && !StartLauncher()) {
        platform::ui::ShowMessageBox(this, kLauncherRestartFailedText, {},
                                     platform::ui::kMessageBoxOk);
    }
    // A login lost during the start-up load ends its progress dialog too (nothing happens when
    // none runs), so the exit is not left waiting behind it.
    platform::PostWindowMessage(handle(), WM_KX_CLOSE_INIT_PROGRESS, 0, 0);
    // Posted after the progress message, so it is handled after it, as the queue keeps its order.
    platform::PostWindowMessage(handle(), kCommandMessage, ID_APP_EXIT, 0);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A close that comes during or after the exit is accepted without asking again.
    if (m_bExiting || m_bTornDown) {
        event->accept();
        return;
    }
    // Refused first, so that answering no leaves the window open. On yes the window is hidden by
    // ExitProgram and not closed by this event.
    event->ignore();
    if (platform::ui::ShowMessageBox(this, kLogoutQuestion, {}, platform::ui::kMessageBoxYesNo) ==
        platform::ui::kIdYes) {
        ExitProgram();
    }
}

void CMainFrame::ExitProgram() {
    if (m_bExiting)
        return;
    // Set before Teardown, so that a second exit command or a close event arriving meanwhile does
    // not start the work again.
    m_bExiting = true;
    Teardown();
    hide();
    // The modeless windows of the frame (the order-message pop-up) close with it.
    if (auto hideOrderMessages =
            reinterpret_cast<HideOrderMsgDlgFn>(BusinessExport("HideOrderMsgDlg")))
        hideOrderMessages();
    // Dialogs of other windows and modal ones are left alone; what is hidden are the visible
    // modeless dialogs whose parent stands in this frame.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && !dialog->isModal() && dialog->parentWidget() &&
            dialog->parentWidget()->window() == this)
            dialog->hide();
    }
    if (quitApplication)
        quitApplication();
}

// Undoes the start-up in an order that matters: first what uses the communication stack, then the
// stack. Both ExitProgram and the destructor call it, and the flag makes the second call do
// nothing.
void CMainFrame::Teardown() {
    if (m_bTornDown)
        return;
    m_bTornDown = true;
    // The add-in broker answers what is pending and tells the add-in it closes while the
    // communication stack still runs.
    DestroyCommManager();
    m_clock.Stop();
    m_showFrameTimer.stop();
    m_reloginExitTimer.stop();
    m_businessDateTimer.stop();
    // The filter leaves the application before it is deleted, so no event can reach a deleted
    // object. It is null when Create did not get that far.
    if (m_pKeyFilter) {
        qApp->removeEventFilter(m_pKeyFilter);
        delete m_pKeyFilter;
        m_pKeyFilter = nullptr;
    }
    if (m_pDdeServer) {
        // The server is stopped and its requests are cancelled while the agent is still there; the
        // object itself lives on until the frame goes.
        m_pDdeServer->Stop();
        m_pDdeServer->UnsubscribeAll();
        m_pDdeServer->cancelAsyncRequestsByHandler(m_pDdeServer.get());
    }
    if (kxl::VodavoZever* agent = Agent()) {
        // Takes back the handlers and requests that name this frame, so the agent does not call it
        // once it is gone.
        for (const std::string& type : NoticeTypes())
            agent->removeMessageHandler(type, "*", this);
        cancelAsyncRequestsByHandler(this);
        if (m_bListening)
            agent->removeVodavoZeverListener(this);
    }
    m_bListening = false;
    // Called by hand, after the agent's handlers are gone and before the chart service and the
    // stack stop.
    CKXMDIFrameWnd::OnDestroy();
    // The chart feed is told the session closes, then the service stops.
    if (m_bChartStarted) {
        // Cleared first, so the closing message is sent once at most.
        m_bChartStarted = false;
        if (kxl::ChartService* chart = ChartServiceOfStack()) {
            chart->SendCLS();
            chart->stop();
        }
    }
    if (m_bCommUp) {
        // Comes last because the chart service above is reached through the stack's container.
        // After a re-login this is the second stopComm, followed here by the clean-up that
        // OnRelogin left out.
        CVodavoZeverWnd* bridge = VodavoZeverWnd();
        bridge->stopComm();
        bridge->cleanupComm();
        m_bCommUp = false;
    }
}
