#pragma once
// A child frame of our own MDI: a widget that draws its own non-client area (borders, caption,
// caption buttons) and lives either inside an MdiClient or, floating, as a frameless top-level
// window.
//
// Rules
// - The frame's widget rectangle is its outer (window) rectangle; the client area is what the
//   borders leave (clientRect). The child widget with the pane id (kPaneControlId) is kept over
//   the client area whenever the frame is resized.
// - Non-client painting goes through paintNonClient, which subclasses override to draw with the
//   drawing context; renderNonClient runs it on any context (a recorder in tests).
// - Input on the non-client area is decided by hitTest: the caption moves the frame, the sizing
//   codes size it, caption buttons are pressed and released like buttons and send their command
//   as a system command (sysCommand). A drag runs with the mouse grabbed; each step goes through
//   moving() before the frame is moved.
// - A right-button release on the caption opens the system menu (systemMenu) at the pointer; so
//   do Alt+Minus inside a client and Alt+Space for a floating frame, below the caption's left
//   end. The chosen command is carried out as a system command.
// - A move or size started by a command rather than by a press on the frame (the system menu,
//   a tab's menu) is a keyboard move or size: the frame takes the keyboard and the mouse; arrow
//   keys move it, or the edges they chose, kKeyboardTrackStep pixels a press; pointer motion
//   moves it too; Enter or a left click keeps the new place, Escape or a right click puts the
//   frame back where it was. Each move step goes through moving() like a drag step.
// - A press anywhere inside the frame (on any widget in it) activates the frame first
//   (mouseActivate), before the widget under the pointer sees the press.
// - The frame keeps three states inside the client: normal, minimised (a caption-only strip at
//   the client's bottom) and its own maximise (over the client's whole area, restored to the
//   rectangle it had). The state is also what GetWindowPlacement (WindowOps.h) answers.
// - Floating frames are top-level windows: placement, maximise and minimise are the window
//   system's there.
//
// UI thread only.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/MdiGeometry.h"
#include "platform/ui/MenuModel.h"

namespace platform::ui {

class MdiClient;

// The control id of the pane widget the frame keeps over its client area.
inline constexpr int32_t kPaneControlId = 0xE900;
// How far one arrow key moves a frame (or an edge) in a keyboard move or size.
inline constexpr int32_t kKeyboardTrackStep = 8;

// One caption button, in window coordinates.
struct MdiCaptionButton {
    int32_t hitCode = 0;
    int32_t command = 0;  // the system command sent on release over the button
    Rect rect;
    bool visible = true;
    bool enabled = true;
    friend bool operator==(const MdiCaptionButton&, const MdiCaptionButton&) = default;
};

class MdiChildFrame : public QWidget {
public:
    // A frame inside client (null: a floating frame with no client yet), hidden.
    explicit MdiChildFrame(MdiClient* client);
    ~MdiChildFrame() override;

    // --- style and geometry
    void setFrameStyle(const FrameStyle& style);
    const FrameStyle& frameStyle() const { return style_; }
    FrameBorders borders() const { return FrameBordersOf(style_); }
    // (borders.left, borders.top) to the size minus the right and bottom borders.
    Rect clientRect() const;
    Rect captionRect() const { return CaptionRectOf(style_, frameSize()); }
    Size frameSize() const { return {width(), height()}; }
    // The title drawn in the caption (also the widget's window title).
    void setTitle(const std::string& utf8);
    const std::string& title() const { return title_; }
    // Smallest size a drag may give: the caption buttons plus edges wide, the borders high.
    virtual Size minimumTrackSize() const;

    // --- hit testing and caption buttons
    // The code of a point in window coordinates. Default: a visible caption button's code,
    // else FrameHitTest.
    virtual int32_t hitTest(Point windowPoint) const;
    void setCaptionButtons(std::vector<MdiCaptionButton> buttons);
    const std::vector<MdiCaptionButton>& captionButtons() const { return buttons_; }
    // Index of the hovered / pressed button, -1 for none.
    int hotButton() const { return hot_; }
    int pressedButton() const { return pressed_; }
    // The pressed button is drawn pressed only while the pointer is over it.
    bool pressedButtonDown() const { return pressed_ >= 0 && pressedInside_; }

    // --- commands and states
    // Carries a system command out (virtual sysCommand, so subclasses see every one).
    void sendSysCommand(int32_t command, int32_t lParam = 0) { sysCommand(command, lParam); }
    // Default processing: kMove / kSize start a drag by the hit code in lParam while a left press
    // on the frame is being handled, and a keyboard move or size otherwise; kMaximize maximises
    // (own maximise inside a client, the window system's when floating), kLeaveOwnMaximize
    // leaves the own maximise, kMinimize minimises, kRestore restores, kClose closes the widget.
    void defaultSysCommand(int32_t command, int32_t lParam);

    // --- the system menu and keyboard move and size
    // The system menu: restore (kLeaveOwnMaximize while own-maximised, else kRestore), move,
    // size, minimise, maximise, a separator and close, each enabled only where the style and
    // the state allow it (move and size only in the normal state, size only with a sizing
    // border, close unless the style greys it).
    virtual MenuModel systemMenu() const;
    // Shows the system menu through the current pop-up runner with its top-left corner at
    // screenPoint and carries the chosen command out. Nothing for a style without a system menu.
    void trackSystemMenu(Point screenPoint);
    // Where the keyboard opens the system menu: below the caption's left end (screen point).
    Point systemMenuPoint() const;
    // A keyboard move or size is running.
    bool isKeyboardTracking() const { return track_ != Track::None; }

    bool isOwnMaximized() const { return ownMaximized_; }
    // The rectangle the own maximise returns to (parent coordinates).
    const std::optional<Rect>& restoreRect() const { return restoreRect_; }
    void setRestoreRect(const std::optional<Rect>& rect) { restoreRect_ = rect; }
    // Fills the client's area, keeping the current rectangle to come back to. Nothing when
    // floating or already own-maximised.
    void ownMaximize();
    // Back to the restore rectangle, which is cleared. Nothing unless own-maximised.
    void leaveOwnMaximize();
    // Inside: a caption-only strip at the client's bottom, the normal rectangle kept. Floating:
    // the window system's minimise.
    void minimizeFrame();
    bool isMinimizedFrame() const;
    // Back to the normal rectangle from minimised (or the window system's maximise).
    void restoreFrame();
    // A frame in the normal state inside a client moves, its size kept, until it lies inside
    // the client's area (PositionInside): the client has no scroll bars, so a frame past its
    // edge is out of reach. Nothing while floating, maximised or minimised, nor while the
    // client has no area yet.
    void keepInsideClient();
    // The window system's maximise of a floating frame.
    bool isSystemMaximized() const;

    // --- inside and floating
    MdiClient* mdiClient() const { return client_; }
    bool isFloating() const { return client_ == nullptr; }
    // Leaves the client and becomes a frameless top-level window at screenRect (hidden; the
    // caller shows it). Own maximise and minimise end first.
    void floatOnDesktop(const Rect& screenRect, bool topMost);
    // Becomes a child of client at rect (client coordinates), hidden.
    void dockInto(MdiClient* client, const Rect& rect);

    // --- activation
    // Inside: the client's active frame, raised. Floating: raised and the active window.
    void activate();
    // Sizes the pane to the client area.
    void placePane();
    // What a press inside the frame does before the press is handled: activate().
    virtual void mouseActivate();
    // Called when the frame becomes or stops being the active one (the client's choice, or the
    // window system's for a floating frame). Default: drawn active or inactive.
    virtual void activationChanged(bool active);
    bool isActiveLook() const { return activeLook_; }
    // Sets the look and repaints the non-client area when it changed.
    void setActiveLook(bool active);

    // --- painting
    void renderNonClient(DrawingContext& dc) { paintNonClient(dc); }
    void repaintNonClient() { update(); }

protected:
    // Draws the non-client area over the whole frame rectangle (the client area is covered by
    // the pane). Default: plain borders and a caption band with the title.
    virtual void paintNonClient(DrawingContext& dc);
    // Default carries the command out.
    virtual void sysCommand(int32_t command, int32_t lParam) { defaultSysCommand(command, lParam); }
    // A drag step of a move by the user: proposed is where the frame goes (parent coordinates);
    // subclasses may change it.
    virtual void moving(Rect& proposed);
    // After the frame was moved (by anything).
    virtual void moved() {}
    // A non-client right-button release (hit code, screen point). Default: the system menu at
    // the point for the caption and the system-menu icon.
    virtual void nonClientRightButtonUp(int32_t hitCode, Point screenPoint);
    // The hovered caption button changed (-1: none).
    virtual void hotButtonChanged(int /*index*/) {}
    // A double click on the caption. Default: restore when minimised or maximised, else maximise
    // (when the style has a maximise box).
    virtual void captionDoubleClicked();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class MdiClient;
    enum class Track { None, Move, Size };
    void setHot(int index);
    void endDrag();
    int buttonAt(Point windowPoint) const;
    void beginKeyboardTrack(Track track);
    // Applies the tracked offset: the frame moves (through moving()) or its chosen edges do.
    void applyKeyboardTrack();
    // Ends a keyboard move or size; PutBack::Yes puts the frame back where it began.
    enum class PutBack { No, Yes };
    void endKeyboardTrack(PutBack putBack);

    MdiClient* client_ = nullptr;
    FrameStyle style_;
    std::string title_;
    std::vector<MdiCaptionButton> buttons_;
    int hot_ = -1;
    int pressed_ = -1;
    bool pressedInside_ = false;
    bool activeLook_ = false;
    bool ownMaximized_ = false;
    std::optional<Rect> restoreRect_;
    // A drag in progress: its hit code, the frame rectangle and pointer when it started.
    int32_t dragHit_ = hit::kNowhere;
    bool leftDown_ = false;  // while a left press on the frame is being handled
    Rect dragStart_;
    Point dragPointer_;
    // A keyboard move or size: the frame's rectangle when it began, the edges a size works on
    // (hit::kLeft or kRight, hit::kTop or kBottom; 0 until an arrow key chose one), the offset so
    // far and the last pointer position seen (none before the first pointer motion).
    Track track_ = Track::None;
    Rect trackStart_;
    int32_t trackHorizontalEdge_ = 0;
    int32_t trackVerticalEdge_ = 0;
    Point trackOffset_;
    std::optional<Point> trackPointer_;
};

// The frame that holds the widget (the widget itself when it is one) within the widget's window;
// null when none (a dialog owned by a frame is not inside it).
MdiChildFrame* FrameOfWidget(QWidget* widget);

}  // namespace platform::ui
