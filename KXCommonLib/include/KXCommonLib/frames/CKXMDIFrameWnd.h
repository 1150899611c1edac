#pragma once
// The base of the application's main frame.
//
// It opens screens by number in child frames (CKXMDIChildWnd) inside its MDI client or floating
// on the desktop, by the placement rule below; keeps single-instance screens single; opens
// dialog screens modally; shows the communication-recovery notice; and holds the latest-price
// table and the re-login text that the bridge, the business layer and the forms read and write
// (it registers both, with its handle, as the bridge's main frame while it lives).
//
// Placement of a new screen (ChooseScreenPlacement): with T = the menu record lets the screen
// float ("T"), O = the one-shot link item "OUTBOUND_FLAG" is "1", I = the screen's settings file
// says it was outside ("ISOUT"), L = opened from a layout item and Lo = that item says outside,
// the screen opens inside when O is false and either T, I, L hold and Lo does not, or not both T
// and I hold and Lo does not. An inside "T" screen is created floating and brought inside once
// shown, so it keeps its desktop-mode button.
//
// Messages (to handle()): kOpenDialogMessage (screen number, parameter) opens a dialog screen,
// kActiveScreenMessage activates or opens a screen, kRealServiceStopMessage shows the recovery
// notice. The main program's frame handles the rest (kOpenScreenMessage among them) by
// overriding WindowProc.
//
// UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "KXCommonLib/prices/PriceInfoTable.h"
#include "platform/core/MessageQueue.h"

class CKXMDIChildWnd;
class CKXTabCtrl;
struct tagMENU_INFO;
struct tagSCREENINFOITEM;
namespace platform::ui {
class MdiChildFrame;
class MdiClient;
class MessageWindowBinding;
class MenuModel;
class TemplateDialog;
}  // namespace platform::ui

#pragma GCC visibility push(default)

// Where a new screen's frame is made.
struct ScreenPlacement {
    bool outside = false;        // created floating on the desktop, in desktop mode
    bool desktopButton = false;  // the caption shows the desktop-mode button
    bool bringInside = false;    // floating only until shown, then brought inside
    friend bool operator==(const ScreenPlacement&, const ScreenPlacement&) = default;
};

// floatable: T, outboundFlag: O, wasOutside: I, fromLayout: L, layoutOutside: Lo (see above).
ScreenPlacement ChooseScreenPlacement(bool floatable, bool outboundFlag, bool wasOutside,
                                      bool fromLayout, bool layoutOutside);

// The text of the communication-recovery notice.
inline constexpr const char* kCommErrorText = "ただ今通信回復中です。しばらくお待ちください。";

class CKXMDIFrameWnd : public QMainWindow {
public:
    CKXMDIFrameWnd();
    ~CKXMDIFrameWnd() override;
    CKXMDIFrameWnd(const CKXMDIFrameWnd&) = delete;
    CKXMDIFrameWnd& operator=(const CKXMDIFrameWnd&) = delete;

    platform::WindowHandle handle() const;
    platform::ui::MdiClient* GetMdiClient() const { return m_pMdiClient; }

    // Opens the screen (see the placement rule above); an open single-instance screen is shown
    // and activated instead and gets a non-empty parameter as link data. Null for an unknown
    // number or a screen that failed to load (the failure was shown to the user). A background
    // screen ("B") is returned hidden and never registered.
    CKXMDIChildWnd* CreateScreen(const std::string& screenNo, const std::string& parameter,
                                 bool fromLayout = false, const tagSCREENINFOITEM* item = nullptr);
    // Runs the screen as a centred modal dialog with this frame as parent and opener; returns 0.
    int32_t OpenDialog(const std::string& screenNo, const std::string& parameter);
    // Activates the open frame of the number (a non-empty parameter goes to its form as link
    // data; a minimised frame is restored), or opens the screen.
    void OnActiveScreen(const std::string& screenNo, const std::string& parameter);
    // Shows the communication-recovery notice modally unless it is shown already or a re-login
    // runs. The main frame ends it (EndCommErrorDlg).
    void OnRealServiceStop();
    void EndCommErrorDlg();
    platform::ui::TemplateDialog* GetCommErrorDlg() const;

    void SetDefaultMenu();
    platform::ui::MenuModel* GetDefaultMenu() const;
    void SetScreenTabCtrl(CKXTabCtrl* tabs) { m_pScreenTabCtrl = tabs; }
    CKXTabCtrl* GetScreenTabCtrl() const { return m_pScreenTabCtrl; }

    void SetReloginInProgress(bool inProgress) { m_bRelogin = inProgress; }
    bool IsReloginInProgress() const { return m_bRelogin; }
    void SetReloginMessage(std::string text) { m_strReloginMessage = std::move(text); }
    const std::string& GetReloginMessage() const { return m_strReloginMessage; }

    CPriceInfoTable& GetPriceInfoTable() { return m_priceTable; }

    // The hidden frame that stays in the MDI client while screens float outside: an empty window
    // of the framework's own, made on the first call.
    platform::ui::MdiChildFrame* EnsureHolderFrame();
    platform::ui::MdiChildFrame* GetHolderFrame() const;

    // Saves the standard layout, closes floating screens and frees the price records, once: the
    // destructor does it when the main program did not do it before its own teardown.
    void OnDestroy();

    virtual platform::MessageResult WindowProc(platform::Message& message);

private:
    std::unique_ptr<platform::ui::MessageWindowBinding> m_binding;
    platform::ui::MdiClient* m_pMdiClient = nullptr;
    platform::ui::TemplateDialog* m_pCommErrorDlg = nullptr;
    CKXTabCtrl* m_pScreenTabCtrl = nullptr;
    bool m_bRelogin = false;
    std::string m_strReloginMessage;
    CPriceInfoTable m_priceTable;
    QPointer<platform::ui::MdiChildFrame> m_pHolderFrame;
    bool m_bDestroyed = false;
};

// The main frame while one lives (the one made last), else null.
CKXMDIFrameWnd* KXMainFrame();

#pragma GCC visibility pop
