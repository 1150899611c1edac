#pragma once
// The application: the program's start-up and shutdown.
//
// InitInstance runs only when the launcher started the program (its one argument "/OK");
// otherwise it starts the launcher and ends. It takes over a proxy setting the proxy tool left in
// the user's folder, renames the program's old desktop entries, creates the main frame (and with
// it communication), applies the theme of the saved login id, makes the user folders and runs the
// login. After a successful login it stores the login time with the login manager, starts the
// server clock and the chart service, loads the user's settings and runs the start-up load behind
// its progress dialog. ExitInstance releases what the start-up made.
//
// UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;

// What the login gives the start-up.
struct LoginOutcome {
    std::string loginId;
    std::string password;
    std::string responseDateTime;  // the login reply's server time
};

// True when the arguments after the program name are exactly the launcher's "/OK".
bool IsStartedByLauncher(const std::vector<std::string>& arguments);

// Copies the proxy setting the proxy tool left in the user's folder (Config/CommInfo.ini there)
// into Config/CommInfo.ini of the install folder and deletes it. Values that are not a proxy type,
// host name and port are not copied. Nothing happens without the file.
void TakeOverProxySetting();

// Renames the desktop entries "Quorvex Zentiq.desktop" of the user's desktop and of the
// applications folder's "ヴァレンダオンライン証券" to "クオルヴェクスZentiq.desktop" and points
// them at the program of the install folder. True when one was renamed.
bool RepairDesktopEntries(const std::vector<std::string>& folders);

class CKXMainApp {
public:
    // Shows the login dialog; no value when the user cancelled.
    using LoginRunner = std::function<std::optional<LoginOutcome>(CMainFrame& frame)>;

    // arguments: the command line after the program name.
    explicit CKXMainApp(std::vector<std::string> arguments);
    ~CKXMainApp();
    CKXMainApp(const CKXMainApp&) = delete;
    CKXMainApp& operator=(const CKXMainApp&) = delete;

    // True to run the event loop; false to end the program at once.
    bool InitInstance();
    // Releases what the start-up made; the exit code.
    int ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }

    // The login dialog; without one the start-up ends as if the login was cancelled.
    LoginRunner runLogin;
    // Connects the start-up load to the frame (its timer and progress messages), before login.
    std::function<void(CMainFrame& frame)> prepareStartupLoad;
    // Whether the frame brings communication up (tests without a gateway turn it off).
    bool bringUpComm = true;

private:
    void ApplySavedTheme();

    std::vector<std::string> m_arguments;
    std::unique_ptr<CMainFrame> m_pFrame;
    // The theme whose pictures were read before the login.
    std::optional<int32_t> m_savedTheme;
};
