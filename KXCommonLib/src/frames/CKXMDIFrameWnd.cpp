/*
 * Runs the main window: it opens numbered screens as MDI children or as floating desktop windows,
 * and puts up the communication error notice. Construction publishes the frame to the bridge and
 * gives the screen manager a host whose callback leads back into CreateScreen, while window
 * messages arrive through a binding and are dispatched by WindowProc. Opening a screen looks up
 * its menu record, decides the placement from saved state, layout and link data, then builds,
 * registers and shows the child frame. Teardown saves the layout while the screens are still open,
 * and only afterwards are the shared registrations withdrawn.
 */
#include "KXCommonLib/frames/CKXMDIFrameWnd.h"

#include <QMenuBar>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXDialogWnd.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/menus/MenuRecord.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/screens/ScreenLayout.h"
#include "KXCommonLib/theme/FontManager.h"
#include "frames/CKXMDIFrameWndTabs.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MdiGeometry.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace {

// Set by the constructor and reset by the destructor, so KXMainFrame returns null before the first
// frame exists and after the current one is gone.
CKXMDIFrameWnd* g_mainFrame = nullptr;

constexpr uint32_t kFrameStyle = 0x40CF0000;           // child, caption, menu, sizing, min, max
// Differs from kFrameStyle by 0x50000: the sizing border (0x40000) and the maximize box (0x10000)
// are left out.
constexpr uint32_t kFixedSizeFrameStyle = 0x40CA0000;  // child, caption, menu, min
constexpr int32_t kDesktopModeCommand = 65280;
constexpr int32_t kCommErrorTemplateId = 340;
constexpr const char* kOutboundFlagKey = "OUTBOUND_FLAG";

// Builds the notice in code. The text is centred by its margins: 10 + 166 + 10 = 186 across and 15
// + 10 + 15 = 40 down. There is no button item, so EndCommErrorDlg is what ends the notice from
// code.
platform::ui::DialogTemplate CommErrorTemplate() {
    platform::ui::DialogTemplate dialogTemplate;
    dialogTemplate.id = kCommErrorTemplateId;
    dialogTemplate.cx = 186;
    dialogTemplate.cy = 40;
    platform::ui::DialogItem text;
    text.id = -1;
    text.kind = platform::ui::ControlKind::Static;
    text.x = 10;
    text.y = 15;
    text.cx = 166;
    text.cy = 10;
    text.style = platform::ui::kStyleCenter;
    text.text = kCommErrorText;
    dialogTemplate.items.push_back(text);
    return dialogTemplate;
}

// Falls back to 1 both when the screen has no ini path and when the file lacks the key.
int32_t ReadWindowStatus(const std::string& screenNo) {
    const std::string path = CKXMDIChildWnd::ScreenIniPath(ScreenManager()->GetLoginID(), screenNo);
    return path.empty() ? 1 : platform::IniFile(path).GetInt("POS", "WindowStatus", 1);
}

}  // namespace

// Decides between three outcomes: a plain child, a floating window that is then brought inside, or
// a window that stays outside. Example: a floatable screen that was outside and is opened without
// a layout gives floatedBefore = true and inside = false, so it stays outside. The same screen
// restored from a layout that holds it inside gives inside = true and takes the float-then-enter
// route.
ScreenPlacement ChooseScreenPlacement(bool floatable, bool outboundFlag, bool wasOutside,
                                      bool fromLayout, bool layoutOutside) {
    const bool floatedBefore = floatable && wasOutside;
    // An outbound request overrides everything else. A screen that floated before comes inside
    // only if a layout says so; any other screen goes inside unless a layout puts it outside.
    const bool inside = !outboundFlag && ((floatedBefore && fromLayout && !layoutOutside) ||
                                          (!floatedBefore && (!fromLayout || !layoutOutside)));
    if (inside && !floatable)
        return {};
    if (inside)
        return {true, true, true};
    // The desktop button is withheld only from a non-floatable screen forced out by the outbound
    // flag.
    return {true, !outboundFlag || floatable, false};
}

CKXMDIFrameWnd* KXMainFrame() {
    return g_mainFrame;
}

CKXMDIFrameWnd::CKXMDIFrameWnd() {
    m_pMdiClient = new platform::ui::MdiClient(this);
    setCentralWidget(m_pMdiClient);
    // The binding must exist before handle() is used, and the bridge registration just below
    // already needs it.
    m_binding = std::make_unique<platform::ui::MessageWindowBinding>(
        this, [this](platform::Message& message) { return WindowProc(message); });
    g_mainFrame = this;
    CVodavoZeverWnd::SetMainFrame(
        BridgeMainFrame{m_binding->handle(), &m_priceTable, &m_strReloginMessage});
    ScreenManagerHost host;
    host.mainWindow = this;
    host.mdiClient = m_pMdiClient;
    // The callback captures this, so the host must not outlive the frame; the destructor replaces
    // it with an empty one.
    host.createScreen = [this](const std::string& screenNo, const std::string& parameter,
                               bool fromLayout, const tagSCREENINFOITEM* item) {
        return CreateScreen(screenNo, parameter, fromLayout, item);
    };
    ScreenManager()->SetHost(std::move(host));
}

CKXMDIFrameWnd::~CKXMDIFrameWnd() {
    OnDestroy();
    // Comparing the table's address keeps this destructor from wiping a registration that a later
    // frame has made.
    if (CVodavoZeverWnd::GetMainFrame().priceTable == &m_priceTable)
        CVodavoZeverWnd::SetMainFrame(BridgeMainFrame{});
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        ScreenManager()->SetHost(ScreenManagerHost{});
    }
    // OnDestroy returns early if it has already run, so entries added since then are dropped here.
    m_priceTable.clear();
}

platform::WindowHandle CKXMDIFrameWnd::handle() const {
    return m_binding->handle();
}

// --- screens ------------------------------------------------------------------------------------

CKXMDIChildWnd* CKXMDIFrameWnd::CreateScreen(const std::string& screenNo,
                                             const std::string& parameter, bool fromLayout,
                                             const tagSCREENINFOITEM* item) {
    const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(screenNo);
    if (!menu)
        return nullptr;

    // Only records marked "1" reuse an open window; others get a new frame on each call. An empty
    // parameter brings the window forward without raising a link event.
    if (menu->singleInstance == "1") {
        if (CKXMDIChildWnd* open = ScreenManager()->FindOnlyOneScreen(screenNo)) {
            if (!parameter.empty() && open->GetForm())
                open->GetForm()->OnLinkDataEvent(parameter);
            open->show();
            open->activate();
            return open;
        }
    }

    const std::string title = menu->windowTitle.empty() ? menu->menuText : menu->windowTitle;
    const bool fixedSize = menu->sizing == "0";
    const uint32_t style = fixedSize ? kFixedSizeFrameStyle : kFrameStyle;

    // The outbound flag is a one-shot request: reading it clears it when it was stored so.
    std::string outbound;
    DataLinkManager()->GetLinkDataItem(kOutboundFlagKey, outbound);
    const bool floatable = menu->placement == "T";
    const bool fromItem = fromLayout && item != nullptr;
    // The screen's window state, read once for the placement and the frame.
    const ScreenWindowState saved = ScreenWindowState::Read(
        CKXMDIChildWnd::ScreenIniPath(ScreenManager()->GetLoginID(), screenNo),
        FontManager()->GetCurFontIndex());
    const ScreenPlacement placement = ChooseScreenPlacement(
        floatable, outbound == "1", saved.isOut != 0, fromItem, fromItem && item->outside > 0);

    // A floating frame gets no parent, even when it will be brought inside later. Until release()
    // the unique_ptr owns the frame, so a failed CreateScreen deletes it.
    auto frame = std::make_unique<CKXMDIChildWnd>(placement.outside ? nullptr : m_pMdiClient);
    frame->SetDesktopMode(placement.outside);
    frame->SetDesktopButton(placement.desktopButton);
    frame->SetFontSizeButton(menu->fontSizeButton == "1");
    frame->Create(title, style, platform::ui::Rect{0, 0, 10, 10});
    if (!frame->CreateScreen(menu, parameter, fromLayout, item, placement.bringInside, &saved))
        return nullptr;

    CKXMDIChildWnd* created = frame.release();
    // Such a screen is returned unregistered and not shown, without a tab or the OnOpenScreenAfter
    // call, so those steps are left to the caller.
    if (menu->placement == "B")
        return created;

    ScreenManager()->SetChildFrm(screenNo, created);
    created->UpdateCaptionButtons(true);
    if (placement.outside) {
        created->SetScreenTabCtrl(m_pScreenTabCtrl);
        // A layout item's status wins over the one stored in the screen's ini file.
        const int32_t status = fromItem ? item->status : ReadWindowStatus(screenNo);
        if (placement.bringInside) {
            // Its position was read as a place inside the client: float there, then come in.
            const platform::ui::Rect inClient = platform::ui::WindowRectInParent(created);
            // Converts the client position to screen coordinates. With the client's origin at
            // (200, 120) on screen, a frame at (30, 40) inside it moves to (230, 160), so it
            // floats over the spot it will occupy.
            const platform::ui::Point onScreen = platform::ui::ClientToScreen(
                m_pMdiClient, platform::ui::Point{inClient.left, inClient.top});
            platform::ui::MoveWindowPosition(created, onScreen);
            platform::ui::SetTopMost(created, true);
            created->show();
            // With status 2 or 3 no inside rectangle is handed over; the status itself still
            // travels with the command below.
            if (status != 2 && status != 3)
                created->SetInsideRect(inClient);
            created->sendSysCommand(kDesktopModeCommand, status);
        } else {
            platform::ui::SetTopMost(created, true);
            created->show();
        }
    } else {
        // The last argument is false only for a layout item whose active field is 0; screens
        // opened outside a layout pass true.
        kxframes::AddScreenTab(m_pScreenTabCtrl, created, title, !(fromItem && item->active == 0));
        created->show();
        created->activate();
    }
    // Runs last, so the form's hook finds its frame already registered and shown.
    if (CKXFormView* form = created->GetForm())
        form->OnOpenScreenAfter();
    return created;
}

// Reuses an open screen whatever its singleInstance setting, which CreateScreen would check first.
// A minimized frame is restored before it is activated.
void CKXMDIFrameWnd::OnActiveScreen(const std::string& screenNo, const std::string& parameter) {
    CKXMDIChildWnd* open = ScreenManager()->FindOnlyOneScreen(screenNo);
    if (!open) {
        CreateScreen(screenNo, parameter);
        return;
    }
    if (!parameter.empty() && open->GetForm())
        open->GetForm()->OnLinkDataEvent(parameter);
    if (open->isMinimizedFrame())
        open->restoreFrame();
    open->activate();
}

// Returns 0 both for an unknown screen and after the dialog has run, so the result does not tell
// them apart.
int32_t CKXMDIFrameWnd::OpenDialog(const std::string& screenNo, const std::string& parameter) {
    const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(screenNo);
    if (!menu)
        return 0;
    RunDialogScreen(
        this, menu,
        KXOpenDialogInfo::Make(handle(), screenNo, parameter, kDialogCentred, nullptr, -1, -1),
        DialogWindowKind::Plain);
    return 0;
}

// --- the recovery notice ------------------------------------------------------------------------

void CKXMDIFrameWnd::OnRealServiceStop() {
    // runModal keeps processing messages, so another stop message can arrive while the notice is
    // up; the pointer check keeps a second one from opening. Nothing is shown during a relogin
    // either.
    if (m_pCommErrorDlg || m_bRelogin)
        return;
    platform::ui::TemplateDialog dialog(CommErrorTemplate(), this);
    m_pCommErrorDlg = &dialog;
    dialog.runModal();
    // The dialog lives on this stack frame, so the pointer has to be cleared before returning.
    m_pCommErrorDlg = nullptr;
}

// Does nothing when no notice is up. Ending the dialog lets runModal return in OnRealServiceStop,
// which then clears the pointer.
void CKXMDIFrameWnd::EndCommErrorDlg() {
    if (m_pCommErrorDlg)
        m_pCommErrorDlg->endDialog(platform::ui::kIdOkButton);
}

platform::ui::TemplateDialog* CKXMDIFrameWnd::GetCommErrorDlg() const {
    return m_pCommErrorDlg;
}

// --- menu, holder, teardown ---------------------------------------------------------------------

void CKXMDIFrameWnd::SetDefaultMenu() {
    // Clearing first lets repeated calls replace the menu instead of appending to it; without a
    // default menu the bar stays empty.
    menuBar()->clear();
    if (platform::ui::MenuModel* menu = GetDefaultMenu()) {
        const platform::WindowHandle self = handle();
        platform::ui::FillMenuBar(*menuBar(), *menu, [self](int32_t id) {
            // Only the low 16 bits of the id are sent, so 70000 would arrive as 4464.
            platform::SendWindowMessage(self, kCommandMessage,
                                        static_cast<platform::WParam>(id & 0xFFFF), 0);
        });
    }
}

platform::ui::MenuModel* CKXMDIFrameWnd::GetDefaultMenu() const {
    return MenuManager()->GetDefaultMenu();
}

// Creates the frame on first use and returns the same one afterwards; OnDestroy deletes it.
platform::ui::MdiChildFrame* CKXMDIFrameWnd::EnsureHolderFrame() {
    if (!m_pHolderFrame) {
        // An empty frame that only keeps the client company: it never shows and hosts nothing.
        m_pHolderFrame = new platform::ui::MdiChildFrame(m_pMdiClient);
        m_pHolderFrame->setFrameStyle(platform::ui::FrameStyle::fromWindowStyle(kFrameStyle));
        m_pHolderFrame->hide();
    }
    return m_pHolderFrame;
}

// Unlike EnsureHolderFrame, this never creates the frame, so callers must expect null.
platform::ui::MdiChildFrame* CKXMDIFrameWnd::GetHolderFrame() const {
    return m_pHolderFrame;
}

// May be called ahead of the destructor, which calls it again; the flag makes the teardown run
// once.
void CKXMDIFrameWnd::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    delete m_pHolderFrame.data();
    m_priceTable.clear();
    CScreenManager* screens = ScreenManager();
    // The layout is saved before AllDesktopScreenClose, while the floating screens are still there
    // to be recorded.
    screens->SaveScreenLayoutInfo("");
    screens->RemoveVodavoZeverInfo();
    screens->AllDesktopScreenClose();
}

// --- messages -----------------------------------------------------------------------------------

platform::MessageResult CKXMDIFrameWnd::WindowProc(platform::Message& message) {
    // Both screen messages carry text in their two parameters: the screen number in wParam and the
    // screen's parameter in lParam. Unlisted messages return 0.
    switch (message.message) {
        case kOpenDialogMessage:
            return OpenDialog(MessageParamText(message.wParam),
                              MessageParamText(static_cast<platform::WParam>(message.lParam)));
        case kActiveScreenMessage:
            OnActiveScreen(MessageParamText(message.wParam),
                           MessageParamText(static_cast<platform::WParam>(message.lParam)));
            return 0;
        case kRealServiceStopMessage:
            OnRealServiceStop();
            return 0;
        default:
            return 0;
    }
}
