#pragma once
// The frame that hosts one screen: it loads the screen's plug-in through the screen loader, lets
// the library create the form (CKXFormView) inside it, restores the screen's window state from
// the user's per-screen settings file (User/<login id>/<screen>.ini) and saves it again when the
// screen closes. It draws its own themed caption, borders and caption buttons, keeps its own
// maximise inside the main window, can float outside the main window (desktop mode), snaps to
// neighbouring screens when the user moves it, offers the font-size menu, and passes the screen
// manager's broadcasts on to its form.
//
// Numbered messages (to handle()): kOpenDialogMessage opens a dialog screen for the form,
// kCommandMessage with 11000-11004 sets the font size, kSysCommandMessage carries a system or
// caption-button command, kCloseMessage closes the frame, kActivateMessage activates it; the link
// data and grid messages (kLinkDataMessage, kGridClickedButtonMessage .. kGridDoubleClickedMessage)
// are handed on to the form.
//
// UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KXCommonLib/controls/CKXBaseTabCtrl.h"
#include "KXCommonLib/screens/ScreenLibrary.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Result.h"
#include "platform/core/WindowTimers.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

class CKXFormView;
class CKXTabCtrl;
class CThemeManager;
struct tagMENU_INFO;
struct tagSCREENINFOITEM;

namespace platform::ui {
class ToolTipWindow;
class MdiClient;
}  // namespace platform::ui

// kCloseMessage and kSysCommandMessage come with the tab control, which sends them to frames.
inline constexpr uint32_t kActivateMessage = 0x0006;

// The font-size menu's commands: 11000 + font entry.
inline constexpr int32_t kFontSizeLargeCommand = 11000;
inline constexpr int32_t kFontSizeMiddleCommand = 11002;
inline constexpr int32_t kFontSizeSmallCommand = 11003;
inline constexpr int32_t kFontSizeLastCommand = 11004;

// The frame's timers: the caption-button tooltip's show delay (1 s) and hide delay (3 s).
inline constexpr uintptr_t kToolTipShowTimer = 2000;
inline constexpr uintptr_t kToolTipHideTimer = 3000;

// One caption button of the frame, in drawing order (right to left).
struct CCaptionButton {
    int32_t hitCode = 0;
    int32_t command = 0;
    platform::ui::Rect rect;  // window coordinates
    bool visible = true;
    bool enabled = true;
    int32_t image = 0;  // theme picture of the normal state; hot + 1, pressed + 2
    std::string toolTip;
};

// The per-screen window state as the settings file keeps it.
struct ScreenWindowState {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t inLeft = -1;  // inside position while floating; -1 = unknown
    int32_t inTop = -1;
    int32_t windowStatus = 1;  // 1 normal, 3 maximised (2 is stored and read as 1)
    int32_t isOut = 0;

    // Reads the keys of font entry fontEntry; a missing file gives the defaults.
    static ScreenWindowState Read(const std::string& iniPath, int32_t fontEntry);
    // Writes "ISOUT", POS_n "LEFT"/"TOP", "WindowStatus" (2 written as 1), IN_LEFT/IN_TOP when
    // isOut, SIZE_n "WIDTH"/"HEIGHT". An error with the reason when the file cannot be written.
    platform::Result<void> Write(const std::string& iniPath, int32_t fontEntry) const;
};

class CKXMDIChildWnd : public platform::ui::MdiChildFrame {
public:
    // A frame inside client, or a floating frame (top-level, frameless) when client is null.
    explicit CKXMDIChildWnd(platform::ui::MdiClient* client);
    ~CKXMDIChildWnd() override;

    // Sets the title and the style (window style bits, kStyle* of MdiGeometry.h), places the frame
    // at rect (client coordinates inside, screen coordinates floating) and reads the metrics.
    void Create(const std::string& title, uint32_t style, const platform::ui::Rect& rect);

    // Loads the screen of the menu record and restores its window state; 1 loaded, 0 failed
    // (the failure was shown to the user; the caller deletes the frame). saved: the state the
    // caller has just read from the screen's settings file for the current font entry, so the
    // file is read once per open; null reads it here.
    int CreateScreen(const tagMENU_INFO* menu, const std::string& parameter, bool fromLayout,
                     const tagSCREENINFOITEM* item, bool keepState,
                     const ScreenWindowState* saved = nullptr);

    // Broadcasts from the screen manager, passed on to the form when there is one.
    void ChangeFont(int fontEntry);
    void ChangeTheme(int theme);
    void ChangeCurrencyList();
    void ChangeAutoNetting();
    void ChangeOrderConfirmNotUse();
    void ChangeOrderQtyButton();
    void ChangeOrderLeaveNotUse();
    void ChangeSlipPage();
    void OnChangeUserInfo(int kind);
    void onRealTimeServiceStarted();
    void TradingSessionStatus(const std::string& status);

    // Toggles desktop mode (floating outside the main window and back).
    void ChangeDesktopMode();
    // Left, top (caption included), right and bottom widths of the non-client area.
    platform::ui::FrameBorders CalcFrameBorders() const { return borders(); }
    void SetScreenTabCtrl(CKXTabCtrl* tabs) { m_pScreenTabCtrl = tabs; }
    // The colours and pictures the frame draws with: the process's theme manager unless another
    // is given (it must outlive the frame).
    void SetThemeManager(CThemeManager* themes) { m_pThemes = themes; }
    CThemeManager* GetThemeManager() const;
    CKXTabCtrl* GetScreenTabCtrl() const { return m_pScreenTabCtrl; }

    // --- state the frame base and the screen manager read and set
    const std::string& GetScreenNo() const { return m_strScreenNo; }
    void SetScreenNo(const std::string& number) { m_strScreenNo = number; }
    CKXFormView* GetForm() const { return m_pForm; }
    bool IsDesktopMode() const { return m_bDesktopMode; }
    void SetDesktopMode(bool on) { m_bDesktopMode = on; }
    bool IsDesktopButton() const { return m_bDesktopButton; }
    void SetDesktopButton(bool on) { m_bDesktopButton = on; }
    bool IsFontSizeButton() const { return m_bFontSizeButton; }
    void SetFontSizeButton(bool on) { m_bFontSizeButton = on; }
    bool IsMinimizedFlag() const { return m_bMinimized; }
    int GetFrameFontEntry() const { return m_nFrameFontEntry; }
    // Inside position kept while floating (MDI-client coordinates); left -1 = unknown.
    const platform::ui::Rect& GetInsideRect() const { return m_rcInside; }
    void SetInsideRect(const platform::ui::Rect& rect) { m_rcInside = rect; }
    bool IsMoved() const { return m_bMoved; }

    // The settings file of this screen for the login id; empty when the id or the screen number
    // cannot be a path component.
    static std::string ScreenIniPath(const std::string& loginId, const std::string& screenNo);

    // Rebuilds the caption buttons from the style, the states and the width (always: force is
    // accepted for callers that ask for a rebuild explicitly).
    void UpdateCaptionButtons(bool force = false);
    const std::vector<CCaptionButton>& GetCaptionButtons() const { return m_captionButtons; }
    // The font-size menu of the caption button (checked: the form's current entry).
    platform::ui::MenuModel FontSizeMenu() const;

    // Caption buttons answer with their own codes; the sizing border answers as nowhere while the
    // frame is own-maximised inside the main window.
    int32_t hitTest(platform::ui::Point windowPoint) const override;

    // Fits a rectangle into the main window's MDI client area (client coordinates).
    platform::ui::Rect ReplaceRect(const platform::ui::Rect& rect) const;

    platform::WindowHandle handle() const { return m_binding.handle(); }
    platform::MessageResult OnMessage(platform::Message& message);

    // The frames snapping considers and SC_CLOSE restores: the screen manager's open frames
    // other than this one. Tests and hosts without a screen manager may replace the source.
    using OpenFramesSource = std::function<std::vector<CKXMDIChildWnd*>()>;
    static void SetOpenFramesSource(OpenFramesSource source);

protected:
    void paintNonClient(platform::ui::DrawingContext& dc) override;
    void sysCommand(int32_t command, int32_t lParam) override;
    void moving(platform::ui::Rect& proposed) override;
    void moved() override;
    void activationChanged(bool active) override;
    void mouseActivate() override;
    void hotButtonChanged(int index) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<CKXMDIChildWnd*> OtherOpenFrames() const;
    void OnFontCommand(int32_t command);
    // The form's font change with the frame hidden; an active frame stays the active one.
    void ChangeFormFontHidden(int fontEntry, bool scale);
    // Moves the frame, its size kept, inside the main window's screen area: a frame inside it,
    // and a frame that floats only while it is made (comesInside) by its place in the area's
    // coordinates. A frame that stays on the desktop keeps its place.
    void KeepInsideScreenArea(bool comesInside);
    void ShowFontSizeMenu();
    void OnTimer(uintptr_t id);
    void SaveState();
    void DestroyScreen();
    platform::ui::MdiClient* HomeClient() const;

    platform::ui::MessageWindowBinding m_binding;
    platform::WindowTimers m_timers;
    std::string m_strScreenNo;
    LoadedScreen m_screen;
    CKXFormView* m_pForm = nullptr;
    bool m_bMinimized = false;
    CThemeManager* m_pThemes = nullptr;
    int m_nTheme = -1;  // the theme the non-client area is drawn in; -1 the current one
    QPointer<platform::ui::MdiClient> m_homeClient;
    bool m_bDesktopButton = false;
    bool m_bDesktopMode = false;
    platform::ui::Rect m_rcInside{-1, -1, -1, -1};
    bool m_bFontSizeButton = false;
    int m_nFrameFontEntry = -1;
    std::vector<CCaptionButton> m_captionButtons;
    CKXTabCtrl* m_pScreenTabCtrl = nullptr;
    std::unique_ptr<platform::ui::ToolTipWindow> m_toolTip;
    bool m_bMoved = false;
    bool m_bSnapping = false;
    bool m_bFixedSize = false;
};

#pragma GCC visibility pop
