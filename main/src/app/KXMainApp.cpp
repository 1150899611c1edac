#include "app/KXMainApp.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/login/UserSettingsFiles.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "dialogs/ConnSettingDlg.h"
#include "frame/MainFrame.h"
#include "frame/ShellMessages.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ProxySettings.h"
#include "platform/ui/MessageBox.h"
#include "relogin/Launcher.h"
#include "toolbar/CMainDlg.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOldEntryName = "Quorvex Zentiq.desktop";
constexpr const char* kNewEntryName = "クオルヴェクスZentiq.desktop";
constexpr const char* kProgramFileName = "Quorvex Zentiq";

// A value of a desktop entry's Exec key: the path in double quotes with the characters the
// format reserves escaped.
std::string QuotedExecPath(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool WriteDesktopEntry(const fs::path& file) {
    const std::string folder = platform::GetAppPath();
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=クオルヴェクスZentiq\nExec=" +
        QuotedExecPath(platform::JoinPath(folder, kProgramFileName)) + "\nPath=" + folder +
        "\nTerminal=false\n";
    return platform::WriteFileAtomically(file.string(), entry).ok();
}

}  // namespace

bool IsStartedByLauncher(const std::vector<std::string>& arguments) {
    return arguments.size() == 1 && arguments[0] == kLaunchedByLauncherArgument;
}

void TakeOverProxySetting() {
    const std::string left = platform::UserCommInfoPath();
    std::error_code error;
    if (!fs::is_regular_file(left, error))
        return;
    // The file is the user's to edit: only a proper setting reaches the program's settings.
    const platform::ProxySetting setting = platform::ReadProxySetting(left);
    if (platform::IsProperProxySetting(setting))
        (void)platform::WriteProxySetting(CConnSettingDlg::SettingsPath(), setting);
    fs::remove(left, error);
}

bool RepairDesktopEntries(const std::vector<std::string>& folders) {
    bool renamed = false;
    for (const std::string& folder : folders) {
        const fs::path old = fs::path(folder) / kOldEntryName;
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(old, error)))
            continue;
        const fs::path renamedPath = fs::path(folder) / kNewEntryName;
        fs::rename(old, renamedPath, error);
        if (error)
            continue;
        renamed = true;
        WriteDesktopEntry(renamedPath);
    }
    return renamed;
}

CKXMainApp::CKXMainApp(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

CKXMainApp::~CKXMainApp() = default;

bool CKXMainApp::InitInstance() {
    // The title of the standard message boxes the screens show.
    QGuiApplication::setApplicationDisplayName(kProgramFileName);
    platform::ui::SetMessageBoxProgramName(kProgramFileName);
    TakeOverProxySetting();

    if (!IsStartedByLauncher(m_arguments)) {
        if (!StartLauncher())
            platform::ui::ShowMessageBox(nullptr, kLauncherStartFailedText, {},
                                         platform::ui::kMessageBoxOk);
        return false;
    }

    std::vector<std::string> entryFolders;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (!desktop.isEmpty())
        entryFolders.push_back(desktop.toStdString());
    if (!applications.isEmpty())
        entryFolders.push_back(
            platform::JoinPath(applications.toStdString(), "ヴァレンダオンライン証券"));
    RepairDesktopEntries(entryFolders);

    m_pFrame = std::make_unique<CMainFrame>();
    m_pFrame->makeToolbarForm = MakeToolbarForm;
    m_pFrame->toolbarTabs = ToolbarTabs;
    if (!m_pFrame->Create(bringUpComm))
        return false;
    m_pFrame->resize(1024, 768);
    m_pFrame->RecordNormalPlacement();

    ApplySavedTheme();
    std::error_code error;
    fs::create_directories(platform::JoinPath(platform::UserAppDataFolder(), "RSS"), error);
    GXGridInit();
    LoginInfoManager()->CreateUserDirectory();

    if (prepareStartupLoad)
        prepareStartupLoad(*m_pFrame);
    m_pFrame->StartShowFrameTimer();
    const std::optional<LoginOutcome> login =
        runLogin ? runLogin(*m_pFrame) : std::optional<LoginOutcome>();
    if (!login)
        return false;

    m_pFrame->SetLoggedIn(true);
    // The login time: the news screens start their dates from it.
    LoginInfoManager()->m_strNewsFromDate = login->responseDateTime;
    m_pFrame->StartServerClock(login->responseDateTime);
    m_pFrame->StartChartService(login->loginId);
    ScreenManager(login->loginId);
    CAccountInfo account;
    account.loginId = login->loginId;
    account.password = login->password;
    CLoginInfoManager* manager = LoginInfoManager();
    manager->SetAccountInfo(account);
    manager->LoadUserDDEItemInfo();
    manager->LoadAllUserInfo();
    const int32_t theme = manager->GetThemeIdx();
    ThemeManager()->ChangeTheme(theme);
    // The pictures of the saved login id's theme were read before the login: they are read
    // again only for another theme (the same files, read twice, held up the start-up load).
    if (theme != m_savedTheme)
        ThemeManager()->ChangeThemeImage(theme);

    m_pFrame->HideAtNormalPlacement();

    m_pFrame->StartStartupLoadTimer();
    platform::SendWindowMessage(m_pFrame->handle(), WM_KX_RUN_INIT_PROGRESS, 0, 0);
    // The program may have ended inside the start-up load (a request given up, the login lost):
    // then there is no event loop left to run.
    return !m_pFrame->IsTornDown();
}

// The theme of the saved login id's settings, read as the login reads them (the shipped copy
// when the id has none or names no folder, an index outside the themes as theme 0).
void CKXMainApp::ApplySavedTheme() {
    const platform::IniFile comm(CConnSettingDlg::SettingsPath());
    const std::string savedId = comm.GetString("LOGIN", "ID", "", 128);
    const int32_t theme =
        UserSettingsFiles(platform::GetAppPath(), savedId).LoadMainEnvInfo().m_nThemeIdx;
    ThemeManager()->ChangeTheme(theme);
    ThemeManager()->ChangeThemeImage(theme);
    m_savedTheme = theme;
}

int CKXMainApp::ExitInstance() {
    // The add-in broker goes before the frame (it is one of the frame's windows); the frame's
    // tear-down has closed it already when the program ended through the frame.
    DestroyCommManager();
    m_pFrame.reset();
    DestroyPositionManager();
    DestroyOrderInfoManager();
    DestroyLoginInfoManager();
    DestroyMasterManager();
    return 0;
}
