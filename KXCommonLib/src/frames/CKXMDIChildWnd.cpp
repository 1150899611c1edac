/*
 * Hosts one loaded screen in a frame that stands in the main window's screen area or floats on the
 * desktop, and keeps its place and data between sessions. CreateScreen loads the form, gives it
 * its parameter and data, then settles place, tab, font and window state in that order; the
 * destructor saves first and then unloads. System commands go through sysCommand, which changes
 * the state and has the caption buttons rebuilt. That one button list serves hit testing,
 * painting, tooltips and the font menu. Program-wide changes are handed on to the form while there
 * is one.
 */
#include "KXCommonLib/frames/CKXMDIChildWnd.h"

#include <QIcon>
#include <QResizeEvent>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXDialogWnd.h"
#include "KXCommonLib/frames/CKXMDIFrameWnd.h"
#include "KXCommonLib/frames/ProductWindowIcon.h"
#include "KXCommonLib/frames/ScreenOpener.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/menus/MenuRecord.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/screens/ScreenLayout.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolTip.h"
#include "platform/ui/WindowOps.h"

namespace ui = platform::ui;

namespace {

// A function-local static is made at its first use, so the order of static initialisation does not
// matter. While it is empty, OtherOpenFrames asks the screen manager.
CKXMDIChildWnd::OpenFramesSource& OpenFramesSourceSlot() {
    static CKXMDIChildWnd::OpenFramesSource source;
    return source;
}

// "POS" with font entry 2 gives "POS_2", so each font entry has its own place and size. Longer
// names are cut to 31 characters.
std::string SectionOf(const char* name, int32_t fontEntry) {
    char section[32];
    std::snprintf(section, sizeof section, "%s_%d", name, fontEntry);
    return section;
}

int32_t CurrentFontEntry() {
    return FontManager()->GetCurFontIndex();
}

// The caption's fonts: fixed faces and sizes, so captions measure alike on every machine.
ui::LogicalFont CaptionFont(bool toolWindow) {
    return toolWindow ? ui::LogicalFont::fromPoints("MS UI Gothic", 9)
                      : ui::LogicalFont::fromPoints("MS UI Gothic", 9, ui::kWeightBold);
}

constexpr int32_t kCaptionButtonGap = 2;
// These numbers are stored in the settings file, and SaveState casts the platform's placement
// state straight to them, so they must keep their values and agree with that enumeration.
constexpr int32_t kStatusNormal = 1;
constexpr int32_t kStatusMinimized = 2;
constexpr int32_t kStatusMaximized = 3;

}  // namespace

// --- per-screen settings ----------------------------------------------------------------------

ScreenWindowState ScreenWindowState::Read(const std::string& iniPath, int32_t fontEntry) {
    // An empty path, which ScreenIniPath gives for an unusable name, leaves the state at its
    // defaults.
    ScreenWindowState state;
    if (iniPath.empty())
        return state;
    // One reading of the file for every key of the state.
    const platform::IniFile::Reading ini = platform::IniFile(iniPath).Read();
    const std::string pos = SectionOf("POS", fontEntry);
    const std::string size = SectionOf("SIZE", fontEntry);
    state.left = ini.GetInt(pos, "LEFT", 0);
    state.top = ini.GetInt(pos, "TOP", 0);
    // A value of -1 means that no place inside the main window is known; ChangeDesktopMode then
    // docks at the area's top-left corner.
    state.inLeft = ini.GetInt(pos, "IN_LEFT", -1);
    state.inTop = ini.GetInt(pos, "IN_TOP", -1);
    // Zero stands for a size that was never saved, and CreateScreen then ignores the saved place
    // too.
    state.width = ini.GetInt(size, "WIDTH", 0);
    state.height = ini.GetInt(size, "HEIGHT", 0);
    // Window status and ISOUT are read from the plain POS section, so they are shared by all font
    // entries, unlike place and size.
    state.windowStatus = ini.GetInt("POS", "WindowStatus", kStatusNormal);
    // A screen is never reopened minimised.
    if (state.windowStatus == kStatusMinimized)
        state.windowStatus = kStatusNormal;
    state.isOut = ini.GetInt("POS", "ISOUT", 0);
    return state;
}

platform::Result<void> ScreenWindowState::Write(const std::string& iniPath,
                                                int32_t fontEntry) const {
    if (iniPath.empty())
        return platform::Error{"no settings file for this screen"};
    const std::string pos = SectionOf("POS", fontEntry);
    const std::string size = SectionOf("SIZE", fontEntry);
    // The same rule as in Read, applied on the way out: a minimised screen is stored as normal.
    const int32_t status = windowStatus == kStatusMinimized ? kStatusNormal : windowStatus;
    using Entry = platform::IniFile::Entry;
    std::vector<Entry> entries{{"POS", "ISOUT", std::to_string(isOut)},
                               {pos, "LEFT", std::to_string(left)},
                               {pos, "TOP", std::to_string(top)},
                               {"POS", "WindowStatus", std::to_string(status)}};
    // LEFT and TOP describe the floating window in this case, so the place to return to inside the
    // main window needs keys of its own.
    if (isOut) {
        entries.push_back({pos, "IN_LEFT", std::to_string(inLeft)});
        entries.push_back({pos, "IN_TOP", std::to_string(inTop)});
    }
    entries.push_back({size, "WIDTH", std::to_string(width)});
    entries.push_back({size, "HEIGHT", std::to_string(height)});
    // One replacing write for the whole state: closing a screen costs one file rewrite. The
    // user's folder is made when the write finds it missing (the first close of a new login),
    // not looked for at every close.
    std::string error;
    platform::IniFile file(iniPath);
    if (file.WriteEntries(entries, &error))
        return {};
    const std::filesystem::path folder = std::filesystem::path(iniPath).parent_path();
    std::error_code ec;
    // create_directories returns true only if it made something, so the second write runs just
    // when the folder was missing and now exists. In other cases the error of the first write is
    // returned.
    if (!std::filesystem::exists(folder, ec) && std::filesystem::create_directories(folder, ec) &&
        file.WriteEntries(entries, &error))
        return {};
    return platform::Error{error};
}

// Both names become parts of a path, so each must pass the component check; otherwise the path is
// empty and the callers load defaults or save nothing. Login "demo" and screen "2001" give
// /User/demo/2001.ini under the program's folder.
std::string CKXMDIChildWnd::ScreenIniPath(const std::string& loginId, const std::string& screenNo) {
    if (!platform::IsSafePathComponent(loginId) || !platform::IsSafePathComponent(screenNo))
        return {};
    return platform::GetAppPath() + "/User/" + loginId + "/" + screenNo + ".ini";
}

// --- construction and destruction ---------------------------------------------------------------

CKXMDIChildWnd::CKXMDIChildWnd(ui::MdiClient* client)
    : ui::MdiChildFrame(client),
      m_binding(this, [this](platform::Message& message) { return OnMessage(message); }),
      m_timers(m_binding.handle(), 10000),
      m_homeClient(client) {
    // Qt deletes the frame once it has been closed, so a pointer to it must not be used after a
    // close has been handled.
    setAttribute(Qt::WA_DeleteOnClose, true);
}

// The order matters: timers and tooltip stop first, SaveState then needs the living form because
// it asks it to store its data, and only after that is the screen destroyed. The manager drops the
// frame last. A frame that never got a screen number skips both saving and removal.
CKXMDIChildWnd::~CKXMDIChildWnd() {
    m_timers.killAll();
    m_toolTip.reset();
    if (!m_strScreenNo.empty())
        SaveState();
    DestroyScreen();
    if (!m_strScreenNo.empty())
        ScreenManager()->RemoveChildFrm(m_strScreenNo, this);
}

void CKXMDIChildWnd::SetOpenFramesSource(OpenFramesSource source) {
    OpenFramesSourceSlot() = std::move(source);
}

void CKXMDIChildWnd::Create(const std::string& title, uint32_t style, const ui::Rect& rect) {
    setTitle(title);
    ui::FrameStyle frameStyle = ui::FrameStyle::fromWindowStyle(style);
    // Outside the main window a screen is a pop-up: no maximise box.
    if (isFloating() && m_bDesktopMode)
        frameStyle.maximizeBox = false;
    setFrameStyle(frameStyle);
    ui::MoveWindowTo(this, rect);
    // The button rectangles are counted from the right border, so they are laid out after style
    // and size are set.
    UpdateCaptionButtons();
}

CThemeManager* CKXMDIChildWnd::GetThemeManager() const {
    return m_pThemes ? m_pThemes : ThemeManager();
}

// A floating frame is no longer a child of the area, so the client it came from is remembered. The
// main window's client stands in when none was recorded, and the result is null without a main
// window, which callers must test.
ui::MdiClient* CKXMDIChildWnd::HomeClient() const {
    if (m_homeClient)
        return m_homeClient;
    if (CKXMDIFrameWnd* main = KXMainFrame())
        return main->GetMdiClient();
    return nullptr;
}

// --- the screen ---------------------------------------------------------------------------------

namespace {

// Not owned. ScopedScreenOpener sets it and puts the former value back, and PlaceBesideOpener
// dereferences it, so the opener must live as long as that scope.
QWidget* g_screenOpener = nullptr;

// A new screen without a place of its own beside the screen that asked for it (ScreenOpener.h),
// when that one stands in the main window's screen area. The new frame may still float while
// it is made (a screen that can float comes inside afterwards): its place is read in the
// area's coordinates either way.
void PlaceBesideOpener(QWidget* frame, const QWidget* area, const QWidget* opener) {
    if (!opener || opener == frame || !area || opener->parentWidget() != area || opener->isHidden())
        return;
    const ui::Rect bounds = ui::ClientRectOf(area);
    const ui::Rect beside = ui::WindowRectInParent(opener);
    const ui::Size size = ui::WindowRectInParent(frame).size();
    // Tries the right of the opener, then its left, then the area's right edge. In an area from 0
    // to 1000 with the opener from 300 to 700 and a new width of 400, 700 + 400 is too far and 300
    // - 400 is below 0, so the frame starts at 1000 - 400 = 600 and overlaps the opener.
    int32_t left = beside.right;
    if (left + size.cx > bounds.right)
        left = beside.left - size.cx >= bounds.left ? beside.left - size.cx
                                                    : std::max(bounds.left, bounds.right - size.cx);
    // The tops are in line unless the new frame would pass the bottom, when it moves up; the
    // area's top wins for a frame taller than the area.
    const int32_t top = std::max(bounds.top, std::min(beside.top, bounds.bottom - size.cy));
    ui::MoveWindowPosition(frame, {left, top});
}

}  // namespace

// Returns 1 when the screen is up and 0 without a menu record or when loading failed. With
// fromLayout and an item, data and place come from the saved layout, otherwise from the screen's
// own settings file. With keepState the saved maximise or minimise is not applied, and saved
// passes in a state already read, which spares reading the file.
int CKXMDIChildWnd::CreateScreen(const tagMENU_INFO* menu, const std::string& parameter,
                                 bool fromLayout, const tagSCREENINFOITEM* item, bool keepState,
                                 const ScreenWindowState* saved) {
    if (!menu)
        return 0;
    m_strScreenNo = menu->menuNo;
    // A fixed-size screen takes only its position from files and gets no maximise box back when it
    // is docked.
    m_bFixedSize = menu->sizing == "0";

    ScreenLoadResult loaded = ScreenLoader::Instance().CreateScreen(
        menu->moduleName, static_cast<QWidget*>(this), parameter);
    if (!loaded.ok()) {
        const std::string message = loaded.UserMessage();
        if (!message.empty()) {
            // This frame is not placed or shown yet (a floating one stands at the screen's
            // top-left corner): the box is centred over the main window that opens it.
            QWidget* owner = HomeClient();
            ui::ShowMessageBox(owner && !isVisible() ? owner : this, message, {}, 0);
        }
        return 0;
    }
    m_screen = std::move(loaded.screen);
    // m_screen holds the loaded screen; m_pForm is a plain pointer into it and is cleared in
    // DestroyScreen before the screen goes.
    m_pForm = static_cast<CKXFormView*>(m_screen.form());
    ui::SetControlId(m_pForm, ui::kPaneControlId);
    placePane();

    setWindowIcon(ProductWindowIcon());

    // The parameter must be in place before the initial update. That message is sent
    // synchronously, so the form has handled it before its saved data is loaded below.
    m_pForm->SetScreenParameter(parameter);
    platform::MessageQueue::ui().send(m_pForm->GetSafeHwnd(), kInitialUpdateMessage, 0, 0);

    const std::string iniPath = ScreenIniPath(ScreenManager()->GetLoginID(), m_strScreenNo);
    const ScreenWindowState state =
        saved ? *saved : ScreenWindowState::Read(iniPath, CurrentFontEntry());
    // Only the top-left corner is used later, when the frame is docked again with the size it has
    // then; the other two values are fillers.
    m_rcInside = {state.inLeft, state.inTop, -1, -1};
    int32_t status = state.windowStatus;

    bool placed = false;
    bool dataLoaded = false;
    if (fromLayout && item) {
        dataLoaded = m_pForm->LoadScreenData(item->iniPath, item->key);
        const int32_t number = MenuNumberValue(m_strScreenNo);
        // Of the layout screens only numbers 2001 to 2006 are also given the item's active value.
        if (number >= 2001 && number <= 2006)
            m_pForm->LoadScreenActiveData(item->active);
    } else {
        dataLoaded = m_pForm->LoadScreenData(iniPath, "DATA");
        // Both sizes must be present, since a file without them would shrink the frame to nothing.
        if (state.width != 0 && state.height != 0) {
            const ui::Rect fitted = ReplaceRect(
                {state.left, state.top, state.left + state.width, state.top + state.height});
            // A screen of fixed size keeps its own size: only the place comes from the file.
            if (m_bFixedSize)
                ui::MoveWindowPosition(this, fitted.topLeft());
            else
                ui::MoveWindowTo(this, fitted);
            placed = true;
        }
    }
    // Reached for a layout item or when no size was saved. If data was found without a size, the
    // design size is scaled and the borders added: 400 x 300 at 1.25 with borders of 4, 24, 4 and
    // 4 gives 500 + 8 by 375 + 28, so 508 x 403.
    if (!placed) {
        if (fromLayout && item) {
            const ui::Rect fitted = ReplaceRect(item->rect);
            if (m_bFixedSize)
                ui::MoveWindowPosition(this, fitted.topLeft());
            else
                ui::MoveWindowTo(this, fitted);
            status = item->status;
        } else if (dataLoaded) {
            const ui::Rect design = m_pForm->GetDesignRect();
            const double ratio = FontManager()->GetFontRate(-1);
            const ui::FrameBorders b = borders();
            ui::ResizeWindow(this,
                             {static_cast<int32_t>(design.width() * ratio) + b.left + b.right,
                              static_cast<int32_t>(design.height() * ratio) + b.top + b.bottom});
        }
        // A screen from a layout stays where the layout puts it, so it is not moved beside the
        // opener.
        if (!fromLayout)
            PlaceBesideOpener(this, HomeClient(), g_screenOpener);
    }

    // The menu record counts tabs from 1 and the form from 0, so a value of 3 selects index 2.
    // Zero or less leaves the form's own choice.
    const int32_t tab = MenuNumberValue(menu->initialTab);
    if (tab > 0)
        m_pForm->OnScreenTabChange(tab - 1);

    // A screen that did not take the program's font itself is laid out for it as an open screen
    // is when the font changes, so it opens as it would look after that change; a size read
    // from the screen's settings stays.
    if (!m_bFontSizeButton && m_pForm->GetFontEntry() != CurrentFontEntry()) {
        // Laying out the form again can resize the frame, so the geometry read from the settings
        // is kept and put back. A fixed-size screen is left out, as its size has to follow the
        // font.
        const QRect kept = geometry();
        m_pForm->ChangeFont(CurrentFontEntry(), false);
        if (placed && !m_bFixedSize)
            setGeometry(kept);
    }

    // Sized now for its font and tab: it opens inside the main window's screen area, which has
    // no scroll bars to reach a part past its edge.
    KeepInsideScreenArea(keepState);

    // The state is applied after the normal place is final, so that place is what the frame comes
    // back to.
    if (!keepState) {
        if (status == kStatusMaximized)
            sendSysCommand(ui::syscmd::kMaximize);
        else if (status == kStatusMinimized)
            sendSysCommand(ui::syscmd::kMinimize);
    }
    UpdateCaptionButtons();
    return 1;
}

// A docked frame is simply kept inside its client. A floating one is corrected only when the
// caller says it will come inside; a frame that stays on the desktop is not tied to the area.
void CKXMDIChildWnd::KeepInsideScreenArea(bool comesInside) {
    if (!isFloating()) {
        keepInsideClient();
        return;
    }
    // A frame that floats only while it is made has its place in the area's coordinates.
    const ui::MdiClient* client = HomeClient();
    if (!comesInside || !client || isOwnMaximized())
        return;
    // An area without width or height gives nothing to fit into, so the frame stays where it is.
    const ui::Rect area = client->area();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const ui::Rect now = ui::WindowRectInParent(this);
    const ui::Point inside = ui::PositionInside(now, area);
    if (inside != now.topLeft())
        ui::MoveWindowPosition(this, inside);
}

// Keeps the former opener and restores it on destruction, so scopes can be nested when opening one
// screen opens another. They must end in reverse order, as local objects do.
ScopedScreenOpener::ScopedScreenOpener(QWidget* opener) : previous_(g_screenOpener) {
    g_screenOpener = opener;
}

ScopedScreenOpener::~ScopedScreenOpener() {
    g_screenOpener = previous_;
}

QWidget* CurrentScreenOpener() {
    return g_screenOpener;
}

void CKXMDIChildWnd::SaveState() {
    const std::string iniPath = ScreenIniPath(ScreenManager()->GetLoginID(), m_strScreenNo);
    if (iniPath.empty())
        return;
    const ui::WindowPlacement placement = ui::GetWindowPlacement(this);
    ScreenWindowState state;
    ui::Rect normal = placement.normal;
    state.windowStatus = static_cast<int32_t>(placement.state);
    // The frame's own maximise is separate from the state in the placement, so the status is set
    // here and the normal rectangle is taken from the one the frame would return to. Without this
    // the file would get the enlarged size as the normal one.
    if (isOwnMaximized()) {
        state.windowStatus = kStatusMaximized;
        if (restoreRect())
            normal = *restoreRect();
    }
    // For a floating screen the place inside the area is saved along with the desktop place,
    // through m_rcInside.
    state.isOut = m_bDesktopMode ? 1 : 0;
    state.left = normal.left;
    state.top = normal.top;
    state.width = normal.width();
    state.height = normal.height();
    state.inLeft = m_rcInside.left;
    state.inTop = m_rcInside.top;
    // A failed write is only reported: closing goes on, and the form is still asked to save its
    // data.
    if (const platform::Result<void> written = state.Write(iniPath, CurrentFontEntry()); !written)
        std::fprintf(stderr, "screen %s: settings not saved: %s\n", m_strScreenNo.c_str(),
                     written.error().message.c_str());
    // The form's data goes into the same file, after Write has made the user's folder if it was
    // missing.
    if (m_pForm)
        m_pForm->SaveScreenData(iniPath, "DATA");
}

// The form is told while it still exists, then the pointer is cleared before the screen is
// destroyed, so calls arriving during the teardown find no form. A second call returns at once.
void CKXMDIChildWnd::DestroyScreen() {
    if (!m_pForm)
        return;
    m_pForm->OnDestroy();
    m_pForm = nullptr;
    m_screen.Destroy();
}

// Shifts a saved rectangle so that enough of the caption stays within reach, and never changes its
// size. Parts hanging over an edge are accepted here; KeepInsideScreenArea does the stricter check
// later. Without a client the rectangle comes back as it was.
ui::Rect CKXMDIChildWnd::ReplaceRect(const ui::Rect& rect) const {
    const ui::MdiClient* client = HomeClient();
    if (!client)
        return rect;
    const ui::Rect area = client->area();
    const ui::SystemMetrics& m = ui::kSystemMetrics;
    ui::Rect r = rect;
    // With the area's top at 0 and a caption 24 high, the limit is -12: a top of -10 stays, while
    // a top of -20 moves to 0.
    if (r.top < area.top - m.captionHeight / 2) {
        r = r.offsetBy(0, area.top - r.top);
    } else if (r.top > area.bottom - m.captionHeight) {
        // Lines the bottom up with the area's bottom unless that would push the top out. In an
        // area from 0 to 600, a frame from 590 to 990 moves by max(-390, -590) to 200; one from
        // 590 to 1290 moves by max(-690, -590) to 0.
        r = r.offsetBy(0, std::max(area.bottom - r.bottom, area.top - r.top));
    }
    // Fewer than four small caption buttons' width left in view on the left side brings the frame
    // to the left edge.
    if (r.right < area.left + 4 * m.smallCaptionButtonWidth) {
        r = r.offsetBy(area.left - r.left, 0);
    } else if (r.left > area.right - m.captionButtonWidth) {
        // The same choice as for the bottom: the right edges meet, or the left edges if the frame
        // is wider than the area.
        r = r.offsetBy(std::max(area.right - r.right, area.left - r.left), 0);
    }
    return r;
}

// --- broadcasts ----------------------------------------------------------------------------------

void CKXMDIChildWnd::ChangeFont(int fontEntry) {
    // A frame with its own font-size button keeps the size chosen there and ignores the program's
    // font change.
    if (!m_pForm || m_bFontSizeButton)
        return;
    ChangeFormFontHidden(fontEntry, false);
}

// Does not test m_pForm; ChangeFont and OnFontCommand do so before calling.
void CKXMDIChildWnd::ChangeFormFontHidden(int fontEntry, bool scale) {
    // Hidden while the form is laid out again. Hiding the active frame hands the activation to
    // the next one, which comes up over it: the frame takes it back, so the windows keep their
    // order.
    ui::MdiClient* client = mdiClient();
    // Must be read before hide(), which already passes the activation on.
    const bool active = client != nullptr && client->activeFrame() == this;
    hide();
    m_pForm->ChangeFont(fontEntry, scale);
    show();
    if (active)
        activate();
}

void CKXMDIChildWnd::ChangeTheme(int theme) {
    m_nTheme = theme;
    // The frame is painted with m_nTheme, so borders and caption are redrawn even when there is no
    // form.
    repaintNonClient();
    if (m_pForm)
        m_pForm->ChangeTheme(theme);
}

// This and the broadcasts below do nothing before a screen is loaded and after DestroyScreen has
// cleared the pointer.
void CKXMDIChildWnd::ChangeCurrencyList() {
    if (m_pForm)
        m_pForm->OnChangeCurrencyList();
}

void CKXMDIChildWnd::ChangeAutoNetting() {
    if (m_pForm)
        m_pForm->OnChangeAutoNetting();
}

void CKXMDIChildWnd::ChangeOrderConfirmNotUse() {
    if (m_pForm)
        m_pForm->OnChangeOrderConfirmNotUse();
}

void CKXMDIChildWnd::ChangeOrderQtyButton() {
    if (m_pForm)
        m_pForm->OnOrderQtyButtonChange();
}

void CKXMDIChildWnd::ChangeOrderLeaveNotUse() {
    if (m_pForm)
        m_pForm->OnChangeOrderLeaveNotUse();
}

void CKXMDIChildWnd::ChangeSlipPage() {
    if (m_pForm)
        m_pForm->OnChangeSlipPage();
}

void CKXMDIChildWnd::OnChangeUserInfo(int kind) {
    if (m_pForm)
        m_pForm->OnChangeUserInfo(kind);
}

void CKXMDIChildWnd::onRealTimeServiceStarted() {
    if (m_pForm)
        m_pForm->onRealTimeServiceStarted();
}

void CKXMDIChildWnd::TradingSessionStatus(const std::string& status) {
    if (m_pForm)
        m_pForm->TradingSessionStatus(status);
}

// --- desktop mode ------------------------------------------------------------------------------

void CKXMDIChildWnd::ChangeDesktopMode() {
    // The mode flag and the real floating state are tested separately, because a frame can float
    // before the mode is set. Then only the flag has to follow and the window stays as it is.
    if (!m_bDesktopMode || !isFloating()) {
        // Out of the main window.
        if (isFloating()) {
            m_bDesktopMode = true;
        } else {
            if (m_pScreenTabCtrl) {
                // The tab control lists the frames inside the main window, so a frame leaving it
                // gives up its tab; a negative index means it had none.
                const int32_t tab = m_pScreenTabCtrl->GetTabFromHwnd(this);
                if (tab >= 0)
                    m_pScreenTabCtrl->RemoveTab(tab);
            }
            if (CKXMDIFrameWnd* main = KXMainFrame())
                main->EnsureHolderFrame();
            // Out of its own maximise or minimise first: it floats at its normal size.
            leaveOwnMaximize();
            restoreFrame();
            // Both rectangles are read while the frame is still docked: the screen one keeps it at
            // the same spot on the desktop, the parent-relative one is the place it returns to.
            const ui::Rect onScreen = ui::WindowRectOnScreen(this);
            m_rcInside = ui::WindowRectInParent(this);
            // Recorded before the frame leaves its client, since HomeClient has to find the way
            // back later.
            if (!m_homeClient)
                m_homeClient = mdiClient();
            m_bDesktopMode = true;
            m_bMinimized = false;
            floatOnDesktop(onScreen, true);
            ui::FrameStyle style = frameStyle();
            style.maximizeBox = false;
            setFrameStyle(style);
            show();
            activate();
        }
    } else {
        // Back inside.
        ui::MdiClient* client = HomeClient();
        if (!client)
            return;
        // The frame docks with the size it has while floating; only its position comes from the
        // time before it left.
        const ui::Size size = frameSize();
        const ui::Point at =
            m_rcInside.left == -1 || m_rcInside.top == -1 ? ui::Point{0, 0} : m_rcInside.topLeft();
        m_bDesktopMode = false;
        if (m_pScreenTabCtrl) {
            m_pScreenTabCtrl->AddTab(this, title());
            // The new tab is expected at the end, so its index is the count less one.
            m_pScreenTabCtrl->SetActiveTab(m_pScreenTabCtrl->GetTabsNum() - 1);
        }
        if (isSystemMaximized() || isMinimized())
            showNormal();
        dockInto(client, ui::Rect::fromPointSize(at, size));
        ui::FrameStyle style = frameStyle();
        // Floating took the maximise box away; it comes back here, except for a fixed-size screen.
        style.maximizeBox = !m_bFixedSize;
        setFrameStyle(style);
        show();
        activate();
    }
    // The picture and tooltip of the desktop button depend on the mode, so the buttons are rebuilt
    // before the form is told.
    UpdateCaptionButtons();
    if (m_pForm)
        m_pForm->OnChangeDesktopMode();
}

// --- system commands -------------------------------------------------------------------------

void CKXMDIChildWnd::sysCommand(int32_t command, int32_t lParam) {
    namespace cmd = ui::syscmd;
    // m_bMinimized records the state asked for and is set before the platform acts, so code that
    // runs during the command already sees it. The close case later uses it to bring the other
    // frames back to their states.
    switch (command) {
        case cmd::kMaximize:
            m_bMinimized = false;
            // Inside the area the frame fills it by its own maximise; on the desktop the
            // platform's maximise is used.
            if (!isFloating())
                ownMaximize();
            else
                defaultSysCommand(command, lParam);
            break;
        case cmd::kLeaveOwnMaximize:
            m_bMinimized = false;
            leaveOwnMaximize();
            break;
        case cmd::kRestore:
            // An own-maximised frame that is not minimised has nothing to restore; its
            // rectangle to come back to stays.
            if (isOwnMaximized() && !isMinimizedFrame())
                break;
            m_bMinimized = false;
            setRestoreRect(std::nullopt);
            defaultSysCommand(command, lParam);
            break;
        case cmd::kMinimize:
            m_bMinimized = true;
            // Minimised from its own maximise, the frame comes back at the rectangle it had
            // before.
            leaveOwnMaximize();
            defaultSysCommand(command, lParam);
            break;
        case cmd::kClose: {
            // The list is collected before closing because this frame may be gone afterwards. From
            // there on only local data is used, which is why this case returns without updating
            // the buttons.
            const std::vector<CKXMDIChildWnd*> others = OtherOpenFrames();
            defaultSysCommand(command, lParam);
            // Closing can disturb the other frames, so each is sent the command that fits its
            // flag. One that fills the area by its own maximise ignores the restore and keeps its
            // size.
            for (CKXMDIChildWnd* other : others) {
                other->sendSysCommand(other->IsMinimizedFlag() ? cmd::kMinimize : cmd::kRestore);
            }
            return;
        }
        case cmd::kDesktopMode:
            ChangeDesktopMode();
            // lParam can name the state to take after the switch: 3 posts a maximise, 2 a
            // minimise. Posting lets the switch finish first, and the command then comes back
            // through OnMessage.
            if (lParam == kStatusMaximized || lParam == kStatusMinimized) {
                platform::MessageQueue::ui().post(
                    handle(), kSysCommandMessage,
                    lParam == kStatusMaximized ? cmd::kMaximize : cmd::kMinimize, 0);
            }
            break;
        case cmd::kFontSizeMenu:
            ShowFontSizeMenu();
            break;
        case cmd::kMove:
        case cmd::kSize:
            // A frame that fills the area by its own maximise can be neither moved nor sized;
            // hitTest refuses the sizing borders for the same reason.
            if (isOwnMaximized() && !m_bDesktopMode)
                break;
            defaultSysCommand(command, lParam);
            break;
        default:
            defaultSysCommand(command, lParam);
            break;
    }
    UpdateCaptionButtons();
}

std::vector<CKXMDIChildWnd*> CKXMDIChildWnd::OtherOpenFrames() const {
    // A source set through SetOpenFramesSource takes the place of the screen manager's list. The
    // const_cast serves only to compare pointers.
    std::vector<CKXMDIChildWnd*> all =
        OpenFramesSourceSlot() ? OpenFramesSourceSlot()() : ScreenManager()->GetOpenFrames();
    std::erase(all, const_cast<CKXMDIChildWnd*>(this));
    return all;
}

// --- hit codes, moving, snapping
// -------------------------------------------------------------------

int32_t CKXMDIChildWnd::hitTest(ui::Point windowPoint) const {
    // Caption buttons answer with their own codes; the window system's caption codes are the
    // caption here, as the frame draws its buttons itself.
    for (const CCaptionButton& button : m_captionButtons) {
        // The frame's own buttons are asked first, as they lie on the caption and would otherwise
        // be reported as part of it.
        if (button.visible && button.rect.contains(windowPoint))
            return button.hitCode;
    }
    const int32_t code = ui::FrameHitTest(frameStyle(), frameSize(), windowPoint);
    switch (code) {
        case 5:
        case ui::hit::kMinButton:
        case ui::hit::kMaxButton:
        case ui::hit::kClose:
        case ui::hit::kHelp:
            return ui::hit::kCaption;
        default:
            break;
    }
    // Without this the borders would still offer sizing, although sysCommand refuses it in this
    // state.
    if (isOwnMaximized() && !m_bDesktopMode && ui::IsSizingHit(code))
        return ui::hit::kNowhere;
    return code;
}

void CKXMDIChildWnd::moving(ui::Rect&) {
    // moved() does nothing until this has run once.
    m_bMoved = true;
}

void CKXMDIChildWnd::moved() {
    // Moving the frame to its snapped place reports a move again; m_bSnapping stops that second
    // call from snapping once more.
    if (!m_bMoved || m_bSnapping || !isVisible())
        return;
    std::vector<ui::Rect> others;
    // Hidden frames are left out, so the frame does not snap to an edge that cannot be seen.
    for (CKXMDIChildWnd* other : OtherOpenFrames()) {
        if (other->isVisible())
            others.push_back(ui::WindowRectOnScreen(other));
    }
    // Screen coordinates are used on both sides, so docked and floating frames can be compared
    // with each other.
    const std::optional<ui::Point> snapped = ui::SnapPosition(ui::WindowRectOnScreen(this), others);
    if (!snapped)
        return;
    // A docked frame is positioned relative to its parent, so the snapped point is converted back
    // for it.
    const ui::Point to = isFloating() ? *snapped : ui::ScreenToClient(parentWidget(), *snapped);
    m_bSnapping = true;
    ui::MoveWindowPosition(this, to);
    m_bSnapping = false;
}

// --- activation --------------------------------------------------------------------------------

void CKXMDIChildWnd::activationChanged(bool active) {
    // The tab follows the activation. A tab that is already active is left alone, and so is a
    // disabled tab control.
    if (active && m_pScreenTabCtrl && m_pScreenTabCtrl->isEnabled()) {
        const int32_t tab = m_pScreenTabCtrl->GetTabFromHwnd(this);
        if (tab >= 0 && tab != m_pScreenTabCtrl->GetActiveTab())
            m_pScreenTabCtrl->SetActiveTabOnly(tab);
    }
    // A disabled frame looks inactive whatever its state.
    setActiveLook(active && isEnabled());
}

void CKXMDIChildWnd::mouseActivate() {
    ui::MdiChildFrame::mouseActivate();
}

// --- caption buttons and the font-size menu
// ---------------------------------------------------------

void CKXMDIChildWnd::UpdateCaptionButtons(bool) {
    namespace cmd = ui::syscmd;
    // The whole list is rebuilt each time. Buttons not to be shown stay in it with visible false,
    // so an index means the same button here and in the platform's list; painting and tooltips
    // rely on that when they use hotButton() and pressedButton().
    const ui::FrameStyle& style = frameStyle();
    const bool ownMax = isOwnMaximized();
    const bool systemMax = isSystemMaximized();
    // The flag can be set before the window itself reports the state, so either one counts as
    // minimised.
    const bool minimized = m_bMinimized || isMinimizedFrame();
    // Close, the four size buttons, the desktop and the font-size button.
    constexpr std::size_t kMostButtons = 7;
    std::vector<CCaptionButton> buttons;
    buttons.reserve(kMostButtons);
    // The fields are hit code, command, rectangle, visible, enabled, picture and tooltip. The
    // rectangle stays empty until the layout below. The close button of a frame without a caption
    // is marked visible here, but the layout loop hides it again.
    buttons.push_back({ui::hit::kClose,
                       cmd::kClose,
                       {},
                       style.systemMenu || !style.caption,
                       !style.closeDisabled,
                       7,
                       {}});
    const bool sizeButtons =
        !style.toolWindow && style.systemMenu && (style.minimizeBox || style.maximizeBox);
    if (sizeButtons) {
        // This button and the next two show how the frame can change size: its own maximise offers
        // the way back, the platform's maximise offers restore, and neither offers maximise. They
        // need separate entries because the two ways back are different commands.
        buttons.push_back({ui::hit::kLeaveOwnMaximizeButton,
                           cmd::kLeaveOwnMaximize,
                           {},
                           ownMax && style.maximizeBox,
                           true,
                           16,
                           "元に戻す（縮小）"});
        buttons.push_back({ui::hit::kMaxButton,
                           cmd::kMaximize,
                           {},
                           style.maximizeBox && !ownMax && !systemMax,
                           style.maximizeBox,
                           13,
                           {}});
        buttons.push_back({ui::hit::kMaxButton,
                           cmd::kRestore,
                           {},
                           !minimized && systemMax,
                           style.maximizeBox,
                           16,
                           {}});
        // While minimised this button takes the restore command and picture, so it undoes what it
        // did.
        buttons.push_back({ui::hit::kMinButton,
                           minimized ? cmd::kRestore : cmd::kMinimize,
                           {},
                           true,
                           style.minimizeBox,
                           minimized ? 16 : 10,
                           {}});
    }
    buttons.push_back({ui::hit::kDesktopButton,
                       cmd::kDesktopMode,
                       {},
                       m_bDesktopButton,
                       true,
                       m_bDesktopMode ? 22 : 19,
                       m_bDesktopMode ? "画面内へ" : "画面外へ"});
    buttons.push_back({ui::hit::kFontSizeButton,
                       cmd::kFontSizeMenu,
                       {},
                       m_bFontSizeButton,
                       true,
                       25,
                       "文字サイズ"});

    // Right to left from the right border, each the size of the close picture, 2 pixels apart.
    ui::Size size = GetThemeManager()->GetImageSize(7);
    // A theme without a close picture falls back to the system's button size, as zero would leave
    // nothing to click.
    if (size.cx <= 0 || size.cy <= 0)
        size = {ui::kSystemMetrics.captionButtonWidth, ui::kSystemMetrics.captionButtonHeight};
    const ui::Rect caption = captionRect();
    // With a frame 300 wide, a right border of 4 and a picture 20 wide, the first visible button
    // spans 276 to 296 and the next 254 to 274. Hidden buttons take no room.
    int32_t right = frameSize().cx - borders().right;
    const int32_t top = caption.top + (caption.height() - size.cy) / 2;
    std::vector<ui::MdiCaptionButton> platformButtons;
    platformButtons.reserve(buttons.size());
    for (CCaptionButton& button : buttons) {
        if (!style.caption)
            button.visible = false;
        if (button.visible) {
            button.rect = {right - size.cx, top, right, top + size.cy};
            right = button.rect.left - kCaptionButtonGap;
        }
        platformButtons.push_back(
            {button.hitCode, button.command, button.rect, button.visible, button.enabled});
    }
    m_captionButtons = std::move(buttons);
    setCaptionButtons(std::move(platformButtons));
}

ui::MenuModel CKXMDIChildWnd::FontSizeMenu() const {
    ui::MenuModel menu;
    menu.appendCommand(kFontSizeLargeCommand, "大");
    menu.appendCommand(kFontSizeMiddleCommand, "中");
    menu.appendCommand(kFontSizeSmallCommand, "小");
    // The check mark is found by adding the font entry to the first command, and OnFontCommand
    // subtracts it again, so the three commands must stay consecutive and in the order of the font
    // entries: entry 1 marks the second item.
    if (m_pForm)
        menu.setChecked(kFontSizeLargeCommand + m_pForm->GetFontEntry(), true);
    return menu;
}

// Opens the menu below the caption at the button's left edge. Without a visible font-size button
// nothing happens, and a value outside the three commands, as when the menu is dismissed, changes
// nothing.
void CKXMDIChildWnd::ShowFontSizeMenu() {
    for (const CCaptionButton& button : m_captionButtons) {
        if (button.hitCode != ui::hit::kFontSizeButton || !button.visible)
            continue;
        const ui::Point at = ui::ClientToScreen(this, {button.rect.left, captionRect().bottom});
        const int32_t chosen = ui::TrackPopupMenu(FontSizeMenu(), at, this);
        if (chosen >= kFontSizeLargeCommand && chosen <= kFontSizeLastCommand)
            OnFontCommand(chosen);
        return;
    }
}

void CKXMDIChildWnd::OnFontCommand(int32_t command) {
    const int entry = command - kFontSizeLargeCommand;
    // Passes true for scale, where the program-wide font change passes false. The entry is
    // remembered below even without a form.
    if (m_pForm)
        ChangeFormFontHidden(entry, true);
    m_nFrameFontEntry = entry;
}

// --- tooltips ----------------------------------------------------------------------------------

void CKXMDIChildWnd::hotButtonChanged(int index) {
    // Any change of the hot button drops both the waiting tip and the one on display, so a tip
    // never stays with a button the pointer has left.
    m_timers.kill(kToolTipShowTimer);
    m_timers.kill(kToolTipHideTimer);
    if (m_toolTip)
        m_toolTip->hideTip();
    // A negative index means no button. With a tooltip text, the tip comes after the pointer has
    // stayed for one second, and OnTimer takes it away three seconds later.
    if (index >= 0 && index < static_cast<int>(m_captionButtons.size()) &&
        !m_captionButtons[static_cast<std::size_t>(index)].toolTip.empty()) {
        m_timers.start(kToolTipShowTimer, std::chrono::milliseconds(1000));
    }
}

void CKXMDIChildWnd::OnTimer(uintptr_t id) {
    // The timer is stopped on its first tick, which makes it fire once per start.
    m_timers.kill(id);
    if (id == kToolTipHideTimer) {
        if (m_toolTip)
            m_toolTip->hideTip();
        return;
    }
    if (id != kToolTipShowTimer)
        return;
    // The hot button is asked for again and its index checked, because the pointer or the button
    // list may have changed during the wait.
    const int index = hotButton();
    if (index < 0 || index >= static_cast<int>(m_captionButtons.size()))
        return;
    const CCaptionButton& button = m_captionButtons[static_cast<std::size_t>(index)];
    if (button.toolTip.empty())
        return;
    // The tip window is made when it is first needed and then reused until the destructor releases
    // it.
    if (!m_toolTip) {
        m_toolTip = std::make_unique<ui::ToolTipWindow>(this);
        m_toolTip->setTipFont(ui::LogicalFont::fromPoints("VIVadi", 9));
    }
    m_toolTip->showText(button.toolTip,
                        ui::ClientToScreen(this, {button.rect.left, button.rect.bottom + 2}));
    m_timers.start(kToolTipHideTimer, std::chrono::milliseconds(3000));
}

// --- messages ----------------------------------------------------------------------------------

platform::MessageResult CKXMDIChildWnd::OnMessage(platform::Message& message) {
    switch (message.message) {
        case platform::kTimerMessage:
            OnTimer(message.wParam);
            return 0;
        case kSysCommandMessage:
            // Posted commands, such as the maximise after a switch of desktop mode, return here
            // and take the same way as a click on a caption button.
            sendSysCommand(static_cast<int32_t>(message.wParam),
                           static_cast<int32_t>(message.lParam));
            return 0;
        case kCommandMessage: {
            // The command number is in the low 16 bits; the rest is masked off before the range
            // check.
            const int32_t id = static_cast<int32_t>(message.wParam & 0xFFFF);
            if (id >= kFontSizeLargeCommand && id <= kFontSizeLastCommand)
                OnFontCommand(id);
            return 0;
        }
        case kCloseMessage:
            close();
            return 0;
        case kActivateMessage:
            // A low word of zero means deactivation, which needs no action here.
            if ((message.wParam & 0xFFFF) != 0)
                activate();
            return 0;
        case kOpenDialogMessage: {
            // The request is used by pointer for as long as the dialog runs, so the sender must
            // keep it alive until this call returns.
            const auto* request = reinterpret_cast<const KXOpenDialogInfo*>(message.lParam);
            if (!request)
                return 0;
            const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(request->screenNo);
            if (menu)
                RunDialogScreen(this, menu, *request, DialogWindowKind::ByMenuRecord);
            return 0;
        }
        // Link and grid messages belong to the form: they are sent on unchanged, and the form's
        // answer goes back to the sender. Without a form the answer is 0.
        case kLinkDataMessage:
        case kGridClickedButtonMessage:
        case kGridClickedHeaderMessage:
        case kGridClickedSelectMessage:
        case kGridEditKillFocusMessage:
        case kGridDoubleClickedMessage:
            if (!m_pForm)
                return 0;
            return platform::MessageQueue::ui().send(m_pForm->GetSafeHwnd(), message.message,
                                                     message.wParam, message.lParam);
        default:
            return 0;
    }
}

// --- painting ----------------------------------------------------------------------------------

void CKXMDIChildWnd::paintNonClient(ui::DrawingContext& dc) {
    CThemeManager* themes = GetThemeManager();
    const ui::Size size = frameSize();
    const ui::FrameBorders b = borders();
    const bool active = isActiveLook();
    // The colours of the inactive look follow the active ones at a distance of 16, so index 201
    // becomes 217.
    const int32_t shift = active ? 0 : 16;
    const auto color = [&](int32_t index) { return themes->GetColor(index + shift, m_nTheme); };

    const ui::FrameStyle& style = frameStyle();
    // Without a caption there are no themed borders or buttons, just a raised edge around the
    // whole frame.
    if (!style.caption) {
        dc.drawEdge({0, 0, size.cx, size.cy}, ui::Edge::Raised);
        return;
    }

    // Borders, one line at a time from the outside in: first line, middle lines, last line.
    const auto lineIndex = [](int32_t line, int32_t lines, int32_t first) {
        // For four lines starting at colour 201 this gives 201, 202, 202 and 204. A border one
        // line wide uses only the first colour.
        return line == 0 ? first : line == lines - 1 ? first + 3 : first + 1;
    };
    // Each line towards the inside ends one pixel higher, and the lines of the bottom border
    // shorten in the same way, so the borders meet in slanted corners.
    for (int32_t i = 0; i < b.left; ++i)
        dc.fillRect({i, b.top, i + 1, size.cy - i}, color(lineIndex(i, b.left, 201)));
    for (int32_t i = 0; i < b.right; ++i) {
        const int32_t x = size.cx - 1 - i;
        dc.fillRect({x, b.top, x + 1, size.cy - i}, color(lineIndex(i, b.right, 209)));
    }
    for (int32_t i = 0; i < b.bottom; ++i) {
        const int32_t y = size.cy - 1 - i;
        dc.fillRect({i, y, size.cx - i, y + 1}, color(lineIndex(i, b.bottom, 213)));
    }

    // The caption band from three pictures: the ends at their width, the middle stretched.
    const ui::Rect band = ui::CaptionBandOf(style, size);
    // The odd picture numbers are the active caption, the even ones the inactive.
    const ThemeImage left = themes->GetImageHandle(active ? 1 : 2);
    const ThemeImage middle = themes->GetImageHandle(active ? 3 : 4);
    const ThemeImage right = themes->GetImageHandle(active ? 5 : 6);
    // A missing end picture counts as width 0, and the middle one then covers its part of the
    // band.
    const int32_t leftWidth = left ? left->size().cx : 0;
    const int32_t rightWidth = right ? right->size().cx : 0;
    dc.drawBitmap(left.get(), {band.left, band.top, band.left + leftWidth, band.bottom});
    dc.drawBitmap(middle.get(),
                  {band.left + leftWidth, band.top, band.right - rightWidth, band.bottom});
    dc.drawBitmap(right.get(), {band.right - rightWidth, band.top, band.right, band.bottom});

    const ui::Rect caption = captionRect();
    const int32_t icon = ui::kSystemMetrics.smallIconSize;
    const int32_t iconTop = caption.top + (caption.height() - icon) / 2;
    dc.drawBitmap(themes->GetImageHandle(30).get(),
                  {caption.left, iconTop, caption.left + icon, iconTop + icon});

    // The title ends 3 pixels before the leftmost visible button, or before the caption's end if
    // none is visible, and is cut with an ellipsis.
    int32_t textRight = caption.right;
    for (const CCaptionButton& button : m_captionButtons) {
        if (button.visible)
            textRight = std::min(textRight, button.rect.left);
    }
    {
        // The block puts font, text colour and background mode back before the buttons are drawn.
        ui::ScopedFont font(dc, CaptionFont(style.toolWindow));
        ui::ScopedDrawingState state(dc);
        dc.setTextColor(themes->GetColor(active ? 236 : 237, m_nTheme));
        dc.setBackgroundMode(ui::BackgroundMode::Transparent);
        dc.drawText(title(), {caption.left + icon + 4, caption.top, textRight - 3, caption.bottom},
                    ui::TextFormat::SingleLine | ui::TextFormat::VCenter |
                        ui::TextFormat::EndEllipsis | ui::TextFormat::NoPrefix);
    }

    for (std::size_t i = 0; i < m_captionButtons.size(); ++i) {
        const CCaptionButton& button = m_captionButtons[i];
        if (!button.visible)
            continue;
        const int index = static_cast<int>(i);
        // Each button has three pictures in a row: normal, hot and pressed, so close uses 7, 8 and
        // 9. The hot one appears only while no button is held down, and a disabled button keeps
        // the first picture, grayed.
        int32_t image = button.image;
        if (button.enabled && pressedButton() == index && pressedButtonDown())
            image += 2;
        else if (button.enabled && hotButton() == index && pressedButton() < 0)
            image += 1;
        dc.drawBitmap(themes->GetImageHandle(image).get(), button.rect,
                      button.enabled ? ui::ImageState::Normal : ui::ImageState::Grayed);
    }
}

void CKXMDIChildWnd::resizeEvent(QResizeEvent* event) {
    ui::MdiChildFrame::resizeEvent(event);
    // The buttons are measured from the right border, so a new width moves them all.
    UpdateCaptionButtons();
}
