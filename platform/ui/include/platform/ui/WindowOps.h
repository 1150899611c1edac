#pragma once
// Window operations the frames, forms and controls use, over QWidget: control ids and the walks
// between parent, children and siblings; window and client rectangles and the mapping between
// coordinate systems; moving and sizing without activation; top-most; showing, hiding and
// restoring; placement (the normal rectangle and the show state); re-parenting a widget between
// a child of another widget and a top-level window; focus, mouse capture, cursor position, the
// active window and the work area.
//
// Coordinates: a window rectangle is in screen coordinates for a top-level widget and in its
// parent's client coordinates for a child (as Move* take them); a client rectangle starts at
// (0, 0). Rectangles are half-open (Geometry.h). Every function accepts a null widget and then
// does nothing or answers empty/0/null. UI thread only.

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// --- ids and walks -------------------------------------------------------------------------------

// A child's control id (the id of its dialog template item); 0 = none.
void SetControlId(QWidget* widget, int32_t id);
int32_t ControlIdOf(const QWidget* widget);
// The first direct child widget with the id; null when none.
QWidget* ChildWindowById(const QWidget* parent, int32_t id);
// Direct child widgets in creation order (the order the walks below follow).
std::vector<QWidget*> ChildWindows(const QWidget* parent);
QWidget* FirstChildWindow(const QWidget* parent);
// Every descendant widget of type T, depth first. The program's widget classes carry no meta-object
// of their own, so Qt's findChildren<T*> and qobject_cast<T*> would answer with any widget of
// their nearest Qt base (a combo box's list for a grid); this checks the real type.
template <class T>
std::vector<T*> DescendantsOfType(const QWidget* parent) {
    std::vector<T*> out;
    if (!parent)
        return out;
    for (QWidget* child : parent->findChildren<QWidget*>())
        if (T* typed = dynamic_cast<T*>(child))
            out.push_back(typed);
    return out;
}
template <class T>
T* FirstDescendantOfType(const QWidget* parent) {
    if (parent)
        for (QWidget* child : parent->findChildren<QWidget*>())
            if (T* typed = dynamic_cast<T*>(child))
                return typed;
    return nullptr;
}
QWidget* NextSiblingWindow(const QWidget* widget);
QWidget* PreviousSiblingWindow(const QWidget* widget);
QWidget* ParentWindow(const QWidget* widget);
// The top-level window that holds the widget (the widget itself when it is one).
QWidget* TopLevelWindowOf(const QWidget* widget);

// --- rectangles -------------------------------------------------------------------------------

// The widget's outer rectangle in screen coordinates (with a top-level window's frame).
Rect WindowRectOnScreen(const QWidget* widget);
// The rectangle Move* take: screen coordinates for a top-level widget, the parent's client
// coordinates for a child.
Rect WindowRectInParent(const QWidget* widget);
// (0, 0, width, height).
Rect ClientRectOf(const QWidget* widget);
Point ClientToScreen(const QWidget* widget, Point point);
Point ScreenToClient(const QWidget* widget, Point point);
// From the client coordinates of one widget to those of another; a null widget stands for the
// screen.
Rect MapRect(const QWidget* from, const QWidget* to, const Rect& rect);

// --- moving, sizing, showing ---------------------------------------------------------------------

// Moves and sizes without activating the window or changing the stacking order.
void MoveWindowTo(QWidget* widget, const Rect& rect);
void MoveWindowPosition(QWidget* widget, Point topLeft);
void ResizeWindow(QWidget* widget, Size size);
// Keeps a top-level window above the others (or stops doing so). A visible window is shown again
// without activation, as changing the flag hides it.
void SetTopMost(QWidget* widget, bool topMost);
bool IsTopMost(const QWidget* widget);

enum class ShowCommand : uint8_t {
    Hide,
    ShowNormal,      // show, activate, leave minimised or maximised state
    ShowNoActivate,  // show without activating
    Minimize,
    Maximize,
    Restore,  // back to the normal rectangle
};
void ShowWindowAs(QWidget* widget, ShowCommand command);

// Show state of a placement: the numbers the settings files keep.
enum class ShowState : int32_t { Normal = 1, Minimized = 2, Maximized = 3 };

struct WindowPlacement {
    Rect normal;  // the rectangle of the normal state, as Move* take it
    ShowState state = ShowState::Normal;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};
// A top-level window answers with the window manager's state; a child widget with the state its
// frame keeps through SetWindowPlacement (its own maximise inside the main window).
WindowPlacement GetWindowPlacement(const QWidget* widget);
void SetWindowPlacement(QWidget* widget, const WindowPlacement& placement);

// --- re-parenting
// ---------------------------------------------------------------------------------

enum class TopLevelFrame : uint8_t {
    Frameless,  // the widget paints its own caption and borders
    System,     // the window manager's frame
};
// Makes the widget a top-level window at rect (screen coordinates), hidden; the caller shows it.
void ReparentToTopLevel(QWidget* widget, const Rect& rect, TopLevelFrame frame, bool topMost);
// Makes the widget a child of parent at rect (parent client coordinates), hidden.
void ReparentToChild(QWidget* widget, QWidget* parent, const Rect& rect);

// --- focus, capture, cursor, activation, work area -----------------------------------------------

void SetFocusTo(QWidget* widget);
QWidget* FocusWindow();
// Mouse capture: all mouse input goes to the widget until released.
void SetCaptureTo(QWidget* widget);
void ReleaseCaptureFrom(QWidget* widget);
QWidget* CaptureWindow();
Point CursorPosition();
void SetCursorPosition(Point screenPoint);
QWidget* ActiveWindow();
void ActivateWindow(QWidget* widget);
// The primary screen's area that windows may cover (without panels) and its whole rectangle.
Rect WorkArea();
Rect DesktopRect();
// The work area of the monitor that holds the screen point, or of the nearest monitor when none
// holds it (a point between or beyond the monitors); the desktop rectangle when there is no
// monitor at all.
Rect WorkAreaAt(Point screenPoint);
// The deepest visible widget under the screen point, of any top-level window of the program
// (pop-ups included); null when no window of the program is there.
QWidget* WindowAtPoint(Point screenPoint);

// For tests: while alive, WorkAreaAt answers from these work areas (one per fake monitor, in
// screen coordinates) instead of the screens Qt reports, so a layout with a second monitor can be
// tested on the one offscreen screen. Guards nest; the innermost wins.
class ScopedFakeMonitors {
public:
    explicit ScopedFakeMonitors(std::vector<Rect> workAreas);
    ~ScopedFakeMonitors();
    ScopedFakeMonitors(const ScopedFakeMonitors&) = delete;
    ScopedFakeMonitors& operator=(const ScopedFakeMonitors&) = delete;

private:
    std::optional<std::vector<Rect>> previous_;
};

// Conversions between the layer's rectangles and Qt's (QRect's right edge is inclusive).
QRect QRectOf(const Rect& rect);
Rect RectOf(const QRect& rect);

}  // namespace platform::ui
