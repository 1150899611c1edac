/*
 * Keeps track of the open screen frames, passes setting changes and events on to them, and saves
 * and reopens their arrangement as layouts. A frame enters through SetChildFrm and leaves through
 * RemoveChildFrm, which keep two lists in step: one by screen number and one in order of entry.
 * Broadcasts and group actions go through ForEachFrame, which works on a copy so that frames may
 * close on the way. A layout is reopened one screen per turn of the event loop, and a generation
 * counter stops the steps of a restore that was replaced or dropped.
 */
#include "KXCommonLib/screens/CScreenManager.h"

#include <QCoreApplication>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>

#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "platform/core/AppPath.h"
#include "platform/core/UiThread.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/Repaint.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::Rect;
using platform::ui::ShowState;

constexpr int32_t kCascadeOffset = 15;

// Where a frame is in its normal state and how it is shown, as layouts keep it: an own-maximised
// frame is maximised (3) with the rectangle it returns to.
struct FramePlacement {
    Rect normal;
    int32_t showState = 1;
};

FramePlacement PlacementOf(const CKXMDIChildWnd* frame) {
    // Asked first, because the frame itself keeps the rectangle that its own maximise returns to.
    if (frame->isOwnMaximized() && frame->restoreRect())
        return {*frame->restoreRect(), static_cast<int32_t>(ShowState::Maximized)};
    const platform::ui::WindowPlacement placement = platform::ui::GetWindowPlacement(frame);
    return {placement.normal, static_cast<int32_t>(placement.state)};
}

bool IsHiddenMenuKind(const std::string& screenNo) {
    // A number without a menu entry does not count as hidden, so its screen is still saved in a
    // layout.
    const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(screenNo);
    return menu && menu->kind == kMenuKindHidden;
}

}  // namespace

CScreenManager::CScreenManager() = default;

// Frames still floating outside the main window at exit are not children of anything that
// deletes them.
CScreenManager::~CScreenManager() {
    // The copy keeps the loop valid if a deletion changes the list; IsOpen then skips a frame that
    // has gone meanwhile.
    const std::vector<CKXMDIChildWnd*> frames = m_openFrames;
    for (CKXMDIChildWnd* frame : frames) {
        if (IsOpen(frame) && frame->IsDesktopMode())
            delete frame;
    }
}

CScreenManager* ScreenManager(const std::string& loginId) {
    static auto* manager = new CScreenManager;  // lives until exit, as the frames may
    // An empty login id leaves the present one as it is, so callers that only want the manager can
    // leave it blank.
    if (!loginId.empty())
        manager->SetLoginID(loginId);
    return manager;
}

void CScreenManager::SetReporter(std::function<void(const std::string&)> reporter) {
    m_reporter = std::move(reporter);
}

void CScreenManager::Report(const std::string& line) const {
    if (m_reporter)
        m_reporter(line);
    else
        std::cerr << "screen manager: " << line << '\n';
}

bool CScreenManager::IsOpen(const CKXMDIChildWnd* frame) const {
    // Compares pointers alone and does not look into the frame, which is why the loops can ask
    // about one that may have closed.
    return std::find(m_openFrames.begin(), m_openFrames.end(), frame) != m_openFrames.end();
}

void CScreenManager::ForEachFrame(const std::function<void(CKXMDIChildWnd*)>& action,
                                  bool lastFirst) {
    KX_CHECK_UI_THREAD();
    // The copy lets an action close or open frames. One that closed before its turn is skipped by
    // the IsOpen test below, and one opened meanwhile is not visited.
    std::vector<CKXMDIChildWnd*> frames = m_openFrames;
    if (lastFirst)
        std::reverse(frames.begin(), frames.end());
    for (CKXMDIChildWnd* frame : frames) {
        if (IsOpen(frame))
            action(frame);
    }
}

// --- open frames -------------------------------------------------------------------------------

void CScreenManager::SetChildFrm(const std::string& screenNo, CKXMDIChildWnd* frame) {
    KX_CHECK_UI_THREAD();
    // A frame is entered once: a second call changes nothing, even with another number.
    // ChangeScreenNo is the way to move it.
    if (!frame || IsOpen(frame))
        return;
    std::vector<CKXMDIChildWnd*>& sameNumber = m_framesByScreenNo[screenNo];
    // Only a second or later frame of the same number is cascaded, and only in its normal state; a
    // maximised or minimised one is left where it is.
    if (!sameNumber.empty() &&
        PlacementOf(frame).showState == static_cast<int32_t>(ShowState::Normal)) {
        const Rect last = PlacementOf(sameNumber.back()).normal;
        const Rect area = m_host.mdiClient ? m_host.mdiClient->area() : Rect{};
        const bool passes = m_host.mdiClient && (last.right + kCascadeOffset > area.right ||
                                                 last.bottom + kCascadeOffset > area.bottom);
        // The new place is 15 to the right of and below the newest frame of this number: after one
        // at 40, 30 it is 55, 45. If that newest frame's right or bottom edge plus 15 would pass
        // the screen area, the place is 0, 0 instead. Without an MDI client there is no such
        // limit.
        const platform::ui::Point cascade =
            passes ? platform::ui::Point{0, 0}
                   : platform::ui::Point{last.left + kCascadeOffset, last.top + kCascadeOffset};
        for (CKXMDIChildWnd* open : sameNumber) {
            // The frame moves only if an open one of its number has the very same top left corner,
            // so a frame that already stands apart keeps its place. Its position is read anew for
            // each comparison, since a move may have changed it.
            if (PlacementOf(open).normal.topLeft() == PlacementOf(frame).normal.topLeft())
                platform::ui::MoveWindowPosition(frame, cascade);
        }
    }
    // Both lists are filled together. Being last under its number makes this the frame that
    // GetChildFrm returns for -1 and the one the next cascade starts from.
    sameNumber.push_back(frame);
    m_openFrames.push_back(frame);
}

CKXMDIChildWnd* CScreenManager::GetChildFrm(const std::string& screenNo, int index) const {
    const auto found = m_framesByScreenNo.find(screenNo);
    if (found == m_framesByScreenNo.end() || found->second.empty())
        return nullptr;
    const std::vector<CKXMDIChildWnd*>& frames = found->second;
    // -1 asks for the frame last filed under the number and 0 for the first one still there. Other
    // negative indexes and those past the end give null.
    if (index == -1)
        return frames.back();
    if (index < 0 || static_cast<size_t>(index) >= frames.size())
        return nullptr;
    return frames[static_cast<size_t>(index)];
}

// The number must be the one the frame is filed under at this moment. With another one the frame
// would leave m_openFrames but stay in m_framesByScreenNo.
void CScreenManager::RemoveChildFrm(const std::string& screenNo, CKXMDIChildWnd* frame) {
    KX_CHECK_UI_THREAD();
    const auto found = m_framesByScreenNo.find(screenNo);
    if (found != m_framesByScreenNo.end()) {
        std::erase(found->second, frame);
        // Numbers with no frame left are dropped from the map. The iterator is not used after
        // this.
        if (found->second.empty())
            m_framesByScreenNo.erase(found);
    }
    std::erase(m_openFrames, frame);
    if (m_pScreenTabCtrl) {
        const int32_t tab = m_pScreenTabCtrl->GetTabFromHwnd(frame);
        // A frame without a tab gives a negative index, and there is nothing to take away.
        if (tab >= 0)
            m_pScreenTabCtrl->RemoveTab(tab);
    }
}

CKXMDIChildWnd* CScreenManager::FindOnlyOneScreen(const std::string& screenNo) const {
    return GetChildFrm(screenNo, 0);
}

CKXMDIChildWnd* CScreenManager::Lookup(platform::WindowHandle handle) const {
    // Only open frames are searched, so the handle of a frame already removed gives null.
    for (CKXMDIChildWnd* frame : m_openFrames) {
        if (frame->handle() == handle)
            return frame;
    }
    return nullptr;
}

void CScreenManager::ChangeScreenNo(CKXMDIChildWnd* frame, const std::string& newScreenNo,
                                    const std::string& tabText) {
    if (!frame || !IsOpen(frame))
        return;
    // Read before SetScreenNo, because the old number is the key the frame is filed under.
    const std::string oldScreenNo = frame->GetScreenNo();
    if (oldScreenNo == newScreenNo)
        return;
    // An unknown number is refused before anything has changed, so the frame stays filed under its
    // old one.
    const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(newScreenNo);
    if (!menu)
        return;

    const auto old = m_framesByScreenNo.find(oldScreenNo);
    if (old != m_framesByScreenNo.end()) {
        std::erase(old->second, frame);
        if (old->second.empty())
            m_framesByScreenNo.erase(old);
    }
    // The frame goes to the back and so counts as the newest of its new number, while its place in
    // m_openFrames stays the same.
    m_framesByScreenNo[newScreenNo].push_back(frame);
    frame->SetScreenNo(newScreenNo);

    if (m_pScreenTabCtrl && !frame->IsDesktopMode()) {
        const int32_t tab = m_pScreenTabCtrl->GetTabFromHwnd(frame);
        if (tab >= 0) {
            // The caller's text comes first, then the menu's window title, and the menu text only
            // when both are empty.
            const std::string& text = !tabText.empty()             ? tabText
                                      : !menu->windowTitle.empty() ? menu->windowTitle
                                                                   : menu->menuText;
            m_pScreenTabCtrl->SetTabLabel(tab, text);
        }
    }
}

// --- broadcasts --------------------------------------------------------------------------------

void CScreenManager::ChangeFont(int fontEntry) {
    // The font manager is told first, so whatever the frames and the tab strip ask of it comes
    // after the change.
    FontManager()->ChangeFont(fontEntry);
    ForEachFrame([fontEntry](CKXMDIChildWnd* frame) { frame->ChangeFont(fontEntry); });
    // The screen tabs draw their titles in the program's font: their strip takes its height (at
    // the larger fonts the titles were cut at the bottom).
    if (m_pScreenTabCtrl)
        m_pScreenTabCtrl->SetTabsHeight(0);
}

void CScreenManager::ChangeTheme(int theme) {
    ForEachFrame([theme](CKXMDIChildWnd* frame) { frame->ChangeTheme(theme); });
}

void CScreenManager::ChangeCurrencyList() {
    ForEachFrame([](CKXMDIChildWnd* frame) { frame->ChangeCurrencyList(); });
}

void CScreenManager::ChangeAutoNetting() {
    ForEachFrame([](CKXMDIChildWnd* frame) { frame->ChangeAutoNetting(); });
}

void CScreenManager::ChangeOrderConfirmNotUse() {
    ForEachFrame([](CKXMDIChildWnd* frame) { frame->ChangeOrderConfirmNotUse(); });
}

void CScreenManager::ChangeOrderLeaveNotUse() {
    ForEachFrame([](CKXMDIChildWnd* frame) { frame->ChangeOrderLeaveNotUse(); });
}

void CScreenManager::ChangeOrderQtyButton() {
    ForEachFrame([](CKXMDIChildWnd* frame) { frame->ChangeOrderQtyButton(); });
}

void CScreenManager::ChangeSlipPage() {
    ForEachFrame([](CKXMDIChildWnd* frame) { frame->ChangeSlipPage(); });
}

void CScreenManager::OnChangeUserInfo(int kind) {
    ForEachFrame([kind](CKXMDIChildWnd* frame) { frame->OnChangeUserInfo(kind); });
}

void CScreenManager::onRealTimeServiceStarted() {
    ForEachFrame([](CKXMDIChildWnd* frame) { frame->onRealTimeServiceStarted(); });
}

void CScreenManager::TradingSessionStatus(const std::string& status) {
    ForEachFrame([&status](CKXMDIChildWnd* frame) { frame->TradingSessionStatus(status); });
}

void CScreenManager::RemoveVodavoZeverInfo() {
    ForEachFrame([](CKXMDIChildWnd* frame) {
        // A frame may have no form, and is then passed over.
        if (CKXFormView* form = frame->GetForm())
            form->RemoveVodavoZeverInfo();
    });
}

// --- groups ------------------------------------------------------------------------------------

void CScreenManager::AllScreenClose() {
    // A restore still under way is stopped first; otherwise its next step would open a screen
    // after all of them had been closed.
    AbandonLayoutRestore();
    // A closed frame is deleted later, from the event loop: it leaves the open screens at once,
    // so a layout opened right after finds no single-instance screen to reuse that is going.
    ForEachFrame(
        [this](CKXMDIChildWnd* frame) {
            // Read before the close, since RemoveChildFrm needs it afterwards. A frame that
            // refuses to close stays in the lists and remains an open screen.
            const std::string screenNo = frame->GetScreenNo();
            if (frame->close())
                RemoveChildFrm(screenNo, frame);
        },
        /*lastFirst=*/true);
}

void CScreenManager::AllDesktopScreenClose() {
    ForEachFrame([](CKXMDIChildWnd* frame) {
        if (frame->IsDesktopMode())
            frame->close();
    });
}

void CScreenManager::DesktopScreenMinimize() {
    ForEachFrame([](CKXMDIChildWnd* frame) {
        if (frame->IsDesktopMode())
            frame->sendSysCommand(platform::ui::syscmd::kMinimize);
    });
}

void CScreenManager::DesktopScreenRestore() {
    ForEachFrame([](CKXMDIChildWnd* frame) {
        if (frame->IsDesktopMode())
            frame->sendSysCommand(platform::ui::syscmd::kRestore);
    });
}

// --- layouts -----------------------------------------------------------------------------------

bool CScreenManager::SaveScreenLayoutInfo(const std::string& name) {
    KX_CHECK_UI_THREAD();
    // Without a login id there is no user folder to write to. This is the one failure here that is
    // not reported.
    if (m_strLoginID.empty())
        return false;
    const auto paths = UserScreenLayoutPaths(platform::GetAppPath(), m_strLoginID, name);
    if (!paths) {
        Report("layout not saved: login id \"" + m_strLoginID + "\" or layout name \"" + name +
               "\" is not a plain file name");
        return false;
    }

    // The forms write their data into the layout's settings file first: its folder must exist.
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(paths->dataPath).parent_path(),
                                        folderError);
    // A folder that exists already sets no error.
    if (folderError) {
        Report("layout not saved: cannot make the folder of " + paths->dataPath + ": " +
               folderError.message());
        return false;
    }

    std::string text;
    if (m_host.mainWindow) {
        const platform::ui::WindowPlacement main =
            platform::ui::GetWindowPlacement(m_host.mainWindow);
        text = FormatScreenLayoutMainLine(main.normal, static_cast<int32_t>(main.state));
    } else {
        // The first line is kept for the main window even when there is none, because
        // CreateScreenLayout takes the first entry for it and the rest for screens.
        text = FormatScreenLayoutMainLine({}, static_cast<int32_t>(ShowState::Normal));
    }
    // Compared with each frame below to mark the active one; without an MDI client no screen is
    // marked.
    const platform::ui::MdiChildFrame* active =
        m_host.mdiClient ? m_host.mdiClient->activeFrame() : nullptr;
    int number = 0;
    ForEachFrame([&](CKXMDIChildWnd* frame) {
        // Hidden screens are left out before the count goes up, so the numbers in the file run
        // without gaps.
        if (IsHiddenMenuKind(frame->GetScreenNo()))
            return;
        ++number;
        char key[16];
        // The form stores its data under the number that also begins the screen's line: the third
        // screen has "03" in both files. ParseScreenLayoutLine builds the same key again on
        // reading, so the two must keep the same format.
        std::snprintf(key, sizeof key, "%02d", number);
        if (CKXFormView* form = frame->GetForm())
            form->SaveScreenData(paths->iniPath, key);
        const FramePlacement placement = PlacementOf(frame);
        text += FormatScreenLayoutScreenLine(number, frame->GetScreenNo(), placement.normal,
                                             placement.showState, frame == active,
                                             frame->IsDesktopMode());
    });
    text += kScreenLayoutEnd;

    std::string error;
    if (!WriteFileReplacing(paths->dataPath, text, &error)) {
        Report("layout not saved: " + error);
        return false;
    }
    return true;
}

int CScreenManager::LoadScreenLayoutInfo(std::vector<tagSCREENINFOITEM>& items,
                                         const std::string& name, bool useDefaultFolder) {
    const std::string& appPath = platform::GetAppPath();
    const std::optional<ScreenLayoutPaths> paths =
        useDefaultFolder ? DataFolderScreenLayoutPaths(appPath, name)
                         : UserScreenLayoutPaths(appPath, m_strLoginID, name);
    if (!paths) {
        Report("layout \"" + name + "\" of login id \"" + m_strLoginID +
               "\": not a plain file name; the default layout is used");
    }

    // A name that gives no path is treated like a file that cannot be read, so both take the way
    // to the default layout below.
    platform::Result<ScreenLayoutLines> read =
        paths ? ReadScreenLayoutFile(paths->dataPath, paths->iniPath)
              : platform::Result<ScreenLayoutLines>(platform::Error{"no layout file"});
    if (!read) {
        const ScreenLayoutPaths defaults = DefaultScreenLayoutPaths(appPath);
        std::string iniPath = defaults.iniPath;
        if (paths) {
            std::string error;
            // The requested layout gets its own copy of the default settings, and a settings file
            // it already has is kept. Only if the copy fails do the screens use the default file
            // itself.
            if (CopyFileIfMissing(defaults.iniPath, paths->iniPath, &error))
                iniPath = paths->iniPath;
            else
                Report("default layout settings not copied: " + error);
        }
        // The default's screens are joined with the settings path chosen above. If the default
        // cannot be read either, 0 is returned and items stays as it was passed in.
        read = ReadScreenLayoutFile(defaults.dataPath, iniPath);
        if (!read)
            return 0;
    }
    for (const std::string& skipped : read->skipped)
        Report("layout line skipped: " + skipped);
    // The entries are added behind those the caller already had; the list is not cleared.
    for (tagSCREENINFOITEM& item : read->items)
        items.push_back(std::move(item));
    // 1 says that a file was read, not that it held any entry, so callers have to look at items as
    // well.
    return 1;
}

namespace {

// The main window's normal rectangle for a layout: the layout's own (the window's present one
// when the layout gives none), grown so that the screen area holds every screen the layout
// places inside the window, and kept within the work area.
platform::ui::Rect LayoutMainRect(QWidget* mainWindow, QWidget* client,
                                  const tagSCREENINFOITEM& main,
                                  const std::vector<tagSCREENINFOITEM>& items) {
    platform::ui::Rect rect =
        main.rect.isEmpty() ? platform::ui::WindowRectOnScreen(mainWindow) : main.rect;
    if (mainWindow && client) {
        // The screens inside the main window stand in its screen area: the window grows by what
        // the area lacks (the toolbar, tab bar, status bar and borders stay as they are).
        if (QLayout* layout = mainWindow->layout()) {
            // Brings the layout up to date before measuring, since the client size read below
            // decides how much is added for the borders and bars.
            layout->invalidate();
            layout->activate();
        }
        int32_t needWidth = 0;
        int32_t needHeight = 0;
        // Entry 0 is the main window, so the screens begin at 1. Floating screens and those
        // without a rectangle ask for no room.
        for (std::size_t i = 1; i < items.size(); ++i) {
            if (items[i].outside > 0 || items[i].rect.isEmpty())
                continue;
            // These rectangles are measured from the corner of the screen area, so the largest
            // right and bottom edges are the width and height it needs.
            needWidth = std::max(needWidth, items[i].rect.right);
            needHeight = std::max(needHeight, items[i].rect.bottom);
        }
        const platform::ui::Rect outer = platform::ui::WindowRectOnScreen(mainWindow);
        // An outer width of 1000 around an area of 980 gives 20 extra, so a screen that reaches to
        // 1200 needs a window 1220 wide. A layout rectangle that is larger already is kept.
        const int32_t extraWidth = std::max(0, outer.width() - client->width());
        const int32_t extraHeight = std::max(0, outer.height() - client->height());
        rect.right = std::max(rect.right, rect.left + needWidth + extraWidth);
        rect.bottom = std::max(rect.bottom, rect.top + needHeight + extraHeight);
    }
    // Within the work area of the monitor it stands on: as large as it allows, moved inside.
    const platform::ui::Rect area = platform::ui::WorkAreaAt(
        {rect.left + std::min(rect.width(), 100) / 2, rect.top + std::min(rect.height(), 100) / 2});
    if (area.isEmpty())
        return rect;
    // The size is cut before the position, which also keeps the upper bound of each clamp from
    // falling below its lower one. With an area from 0 to 1920, a window 800 wide at 1500 moves to
    // 1120.
    const int32_t width = std::min(rect.width(), area.width());
    const int32_t height = std::min(rect.height(), area.height());
    const int32_t left = std::clamp(rect.left, area.left, area.right - width);
    const int32_t top = std::clamp(rect.top, area.top, area.bottom - height);
    return {left, top, left + width, top + height};
}

}  // namespace

void CScreenManager::CreateScreenLayout(const std::string& name, bool useDefaultFolder) {
    KX_CHECK_UI_THREAD();
    std::vector<tagSCREENINFOITEM> items;
    LoadScreenLayoutInfo(items, name, useDefaultFolder);
    QWidget* mainWindow = m_host.mainWindow;
    // Neither the requested layout nor the default gave an entry, so there is no rectangle to go
    // by.
    if (items.empty()) {
        platform::ui::ShowWindowAs(mainWindow, platform::ui::ShowCommand::Maximize);
        return;
    }

    const tagSCREENINFOITEM& main = items.front();
    const bool maximized = main.status == static_cast<int32_t>(ShowState::Maximized);
    // A maximised main window stays as it is for a maximised layout. Taken out of its maximise
    // and put back at once, it was laid out at the layout's normal size while the window
    // manager, which need not have left the maximise, kept the window at the whole screen: part
    // of the window stayed empty.
    const bool stays = maximized && mainWindow != nullptr &&
                       platform::ui::GetWindowPlacement(mainWindow).state == ShowState::Maximized;
    if (!stays) {
        // The normal rectangle first, whatever the state: a window manager that does not
        // maximise still shows every screen of the layout, and a later restore comes back to it.
        platform::ui::ShowWindowAs(mainWindow, platform::ui::ShowCommand::Restore);
        platform::ui::MoveWindowTo(mainWindow,
                                   LayoutMainRect(mainWindow, m_host.mdiClient, main, items));
    }
    if (maximized) {
        // This also runs for a window that stayed maximised; only the way through the normal
        // rectangle is left out for it.
        platform::ui::ShowWindowAs(mainWindow, platform::ui::ShowCommand::Maximize);
    } else if (main.status == static_cast<int32_t>(ShowState::Minimized)) {
        platform::ui::ShowWindowAs(mainWindow, platform::ui::ShowCommand::Minimize);
    } else {
        platform::ui::ShowWindowAs(mainWindow, platform::ui::ShowCommand::ShowNormal);
    }

    std::vector<tagSCREENINFOITEM> screens(std::make_move_iterator(items.begin() + 1),
                                           std::make_move_iterator(items.end()));
    // The first entries are kept in the order of the file, so an active screen beyond the limit is
    // neither opened nor activated.
    if (screens.size() > kMaxLayoutScreens) {
        Report("layout \"" + name + "\" names " + std::to_string(screens.size()) +
               " screens: only the first " + std::to_string(kMaxLayoutScreens) +
               " are opened (at most " + std::to_string(kMaxLayoutScreens) + " a layout)");
        screens.resize(kMaxLayoutScreens);
    }
    // Ends an earlier restore and raises the generation, so it has to come before the new state is
    // stored and before the generation is read for the timer.
    AbandonLayoutRestore();
    if (!m_host.createScreen || screens.empty())
        return;
    m_layoutItems = std::move(screens);
    m_layoutNext = 0;
    m_layoutActivate = nullptr;
    const unsigned generation = m_layoutGeneration;
    // The first screen is opened from the event loop too, so this function returns before any
    // screen exists. The main window is the timer's context: Qt drops the call if that object is
    // destroyed first.
    QTimer::singleShot(0, mainWindow ? static_cast<QObject*>(mainWindow) : qApp,
                       [this, generation] { OpenNextLayoutScreen(generation); });
}

void CScreenManager::OpenNextLayoutScreen(unsigned generation) {
    // A step with an old generation belongs to a restore that was replaced or dropped, and must
    // not touch the present one's state.
    if (generation != m_layoutGeneration || !IsRestoringLayout() || !m_host.createScreen)
        return;
    // What the windows have to show so far (the main window, the screens opened before with
    // their first prices) is painted before this screen is built, not after it.
    platform::ui::PaintWaitingNow();
    // Painting may run code that ends or replaces the restore, so the test is repeated before
    // m_layoutItems is indexed.
    if (generation != m_layoutGeneration || !IsRestoringLayout())
        return;
    tagSCREENINFOITEM& item = m_layoutItems[m_layoutNext];
    if (CKXMDIChildWnd* frame = m_host.createScreen(item.screenNo, {}, true, &item)) {
        frame->show();
        if (item.active)
            m_layoutActivate = frame;
    }
    // The screen's form may have started another restore or closed every screen meanwhile.
    if (generation != m_layoutGeneration)
        return;
    // The count goes up even if no frame was made, so a screen that cannot be opened is passed
    // over and not tried again.
    if (++m_layoutNext < m_layoutItems.size()) {
        QTimer::singleShot(0, m_host.mainWindow ? static_cast<QObject*>(m_host.mainWindow) : qApp,
                           [this, generation] { OpenNextLayoutScreen(generation); });
        return;
    }
    // Copied out first, because AbandonLayoutRestore clears m_layoutActivate. Activation waits
    // until the last screen has been built, so that a screen opened later cannot take it away. If
    // several entries are marked active, the last one opened gets it.
    CKXMDIChildWnd* toActivate = m_layoutActivate;
    AbandonLayoutRestore();
    if (toActivate && IsOpen(toActivate))
        toActivate->activate();
}

void CScreenManager::AbandonLayoutRestore() {
    // The new number makes a timer call that is still waiting stop at its first test, so no timer
    // has to be cancelled.
    ++m_layoutGeneration;
    m_layoutItems.clear();
    m_layoutNext = 0;
    m_layoutActivate = nullptr;
}
