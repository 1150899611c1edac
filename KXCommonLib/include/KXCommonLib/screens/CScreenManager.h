#pragma once
// The screen manager: the open screen frames of the logged-in user, by screen number and in
// opening order; the main program's setting changes broadcast to every open form; screens closed
// or minimised in groups; and screen layouts saved and restored (ScreenLayout.h).
//
// Rules
// - A frame is registered by its creator (SetChildFrm) once its screen is loaded and removes
//   itself when it is destroyed (RemoveChildFrm). A frame of a background screen is never
//   registered.
// - Broadcasts and group operations walk a copy of the open frames, in opening order (closing:
//   last opened first), and skip a frame that left the list meanwhile, so a screen that closes
//   screens from its handler cannot make the walk touch a destroyed frame.
// - Layouts are saved for the login id only while it is one plain file name; a bad line of a
//   layout file is skipped and reported, never taken half.
//
// The main window part (the window whose placement a layout keeps, its MDI client and how a
// screen is opened) is given by the main frame with SetHost; without it, layouts keep a zero
// main window rectangle and restore no screens.
//
// UI thread only. One instance per process (ScreenManager()), never destroyed before exit.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KXCommonLib/screens/ScreenLayout.h"
#include "platform/core/MessageQueue.h"

class CKXMDIChildWnd;
class CKXTabCtrl;
class QWidget;
namespace platform::ui {
class MdiClient;
}

#pragma GCC visibility push(default)

// What the manager needs of the main window.
struct ScreenManagerHost {
    QWidget* mainWindow = nullptr;
    platform::ui::MdiClient* mdiClient = nullptr;
    // Opens a screen as the main frame does (CKXMDIFrameWnd::CreateScreen); null when it failed.
    std::function<CKXMDIChildWnd*(const std::string& screenNo, const std::string& parameter,
                                  bool fromLayout, const tagSCREENINFOITEM* item)>
        createScreen;
};

class CScreenManager {
public:
    CScreenManager();
    ~CScreenManager();
    CScreenManager(const CScreenManager&) = delete;
    CScreenManager& operator=(const CScreenManager&) = delete;

    void SetLoginID(const std::string& loginId) { m_strLoginID = loginId; }
    const std::string& GetLoginID() const { return m_strLoginID; }
    void SetScreenTabCtrl(CKXTabCtrl* tabs) { m_pScreenTabCtrl = tabs; }
    CKXTabCtrl* GetScreenTabCtrl() const { return m_pScreenTabCtrl; }
    void SetHost(ScreenManagerHost host) { m_host = std::move(host); }
    const ScreenManagerHost& GetHost() const { return m_host; }
    // Receives every problem the manager reports (a bad layout line, a layout that could not be
    // written); null = standard error.
    void SetReporter(std::function<void(const std::string&)> reporter);

    // --- open frames
    // Registers a frame of the screen number. When frames of the number are open and the new
    // one is in the normal state, a new frame on the top-left of one of them moves to the last
    // one's top-left plus 15 pixels each way, or to 0, 0 when that would pass the MDI client.
    void SetChildFrm(const std::string& screenNo, CKXMDIChildWnd* frame);
    // The index-th open frame of the number (-1: the last one); null when out of range.
    CKXMDIChildWnd* GetChildFrm(const std::string& screenNo, int index = -1) const;
    // Forgets the frame and removes its tab from the screen tab control. Nothing when unknown.
    void RemoveChildFrm(const std::string& screenNo, CKXMDIChildWnd* frame);
    // The first open frame of the number, or null.
    CKXMDIChildWnd* FindOnlyOneScreen(const std::string& screenNo) const;
    // The open frame with that window handle, or null.
    CKXMDIChildWnd* Lookup(platform::WindowHandle handle) const;
    // Gives an open frame another screen number (nothing when unchanged or without a menu
    // record); an inside frame's tab text becomes tabText, or the record's title, or its menu
    // text.
    void ChangeScreenNo(CKXMDIChildWnd* frame, const std::string& newScreenNo,
                        const std::string& tabText);
    // The open frames in opening order.
    const std::vector<CKXMDIChildWnd*>& GetOpenFrames() const { return m_openFrames; }

    // --- broadcasts to every open form, in opening order
    // Makes the entry current in the font manager, then each frame rescales its form (a frame
    // with its own font-size button keeps its size).
    void ChangeFont(int fontEntry);
    void ChangeTheme(int theme);
    void ChangeCurrencyList();
    void ChangeAutoNetting();
    void ChangeOrderConfirmNotUse();
    void ChangeOrderLeaveNotUse();
    void ChangeOrderQtyButton();
    void ChangeSlipPage();
    void OnChangeUserInfo(int kind);
    void onRealTimeServiceStarted();
    void TradingSessionStatus(const std::string& status);
    void RemoveVodavoZeverInfo();

    // --- groups
    // Closes every open frame, last opened first.
    void AllScreenClose();
    // Closes / minimises / restores every frame that floats outside the main window.
    void AllDesktopScreenClose();
    void DesktopScreenMinimize();
    void DesktopScreenRestore();

    // --- layouts
    // Writes the standard layout (empty name) or a named one of the login id: the main window,
    // then every open screen of a menu kind other than "H" in opening order, each after its
    // form saved its own data into the layout's settings file under its key. False (reported)
    // without a usable login id or when the file cannot be written; the old file then stays.
    bool SaveScreenLayoutInfo(const std::string& name = {});
    // Appends the layout's lines to items. When the layout's data file cannot be opened, the
    // shipped default layout is read instead and its settings file copied to the layout's
    // settings path (never over an existing one), which the items then name. 1 when a data file
    // was read, else 0.
    int LoadScreenLayoutInfo(std::vector<tagSCREENINFOITEM>& items, const std::string& name,
                             bool useDefaultFolder);
    // Restores a layout: the main window's placement from the first line at once, then the
    // screens of the other lines, one per turn of the event loop so that the program stays
    // responsive while they open, each after the windows painted what they had to show (so the
    // first prices of a screen appear before the next screen is built) (at most kMaxLayoutScreens
    // of them; the rest are reported and left closed); the last restored screen marked active is
    // activated. Without any line the main window is shown maximised. A restore still opening
    // screens is abandoned by the next restore and by AllScreenClose.
    void CreateScreenLayout(const std::string& name, bool useDefaultFolder);
    // True while a restore still has screens to open.
    bool IsRestoringLayout() const { return m_layoutNext < m_layoutItems.size(); }

    // The most screens one layout opens: each screen holds its own windows, grids and feeds, and
    // a layout file may name any number of lines.
    static constexpr std::size_t kMaxLayoutScreens = 64;

private:
    bool IsOpen(const CKXMDIChildWnd* frame) const;
    // Calls action for each frame still open, over a copy of the list in the given order.
    void ForEachFrame(const std::function<void(CKXMDIChildWnd*)>& action, bool lastFirst = false);
    void Report(const std::string& line) const;
    // Opens the next screen of the restore in progress and schedules the one after it.
    void OpenNextLayoutScreen(unsigned generation);
    void AbandonLayoutRestore();

    std::string m_strLoginID;
    std::vector<CKXMDIChildWnd*> m_openFrames;
    std::map<std::string, std::vector<CKXMDIChildWnd*>> m_framesByScreenNo;
    CKXTabCtrl* m_pScreenTabCtrl = nullptr;
    ScreenManagerHost m_host;
    std::function<void(const std::string&)> m_reporter;
    // The restore in progress: its screen lines (the main window's line removed), the next one
    // to open, the frame to activate at the end, and a count that tells a stale turn from the
    // current restore's.
    std::vector<tagSCREENINFOITEM> m_layoutItems;
    std::size_t m_layoutNext = 0;
    CKXMDIChildWnd* m_layoutActivate = nullptr;
    unsigned m_layoutGeneration = 0;
};

// The process's screen manager, made on the first call. A non-empty login id replaces the
// current one; an empty one leaves it.
CScreenManager* ScreenManager(const std::string& loginId = {});

#pragma GCC visibility pop
