/*
 * Provides window-style operations over Qt widgets: ids, child and sibling lookup, coordinate
 * mapping, placement, focus, mouse capture and monitor work areas. Callers pass the platform's
 * Rect and Point, which are converted to Qt types just before each Qt call. Placement and show
 * state split on isWindow(): a top-level widget uses Qt's window state and frame geometry, while a
 * child keeps its state and normal rectangle in its WidgetTag. WorkAreaAt reads the real screens
 * unless a ScopedFakeMonitors has put a list in their place.
 */
#include "platform/ui/WindowOps.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

#include "WidgetTags.h"
#include "platform/ui/TemplateDialog.h"

namespace platform::ui {

namespace {

// Notes the show state of a child widget that its frame keeps (its own maximise inside the main
// window).
void NoteShowState(QWidget* widget, ShowState state) {
    detail::WidgetTagOf(widget).showState = static_cast<int32_t>(state);
}

// The fake monitors of the innermost ScopedFakeMonitors, when one is alive.
std::optional<std::vector<Rect>>& FakeMonitors() {
    // An unset optional means the real screens are used. A set but empty list still counts as fake
    // and describes a desktop with no monitors.
    static std::optional<std::vector<Rect>> monitors;
    return monitors;
}

// The squared distance from a point to a rectangle (0 inside it).
int64_t DistanceSquared(Point p, const Rect& r) {
    // Right and bottom are exclusive, so the last column inside is right - 1: for a rectangle from
    // 0 to 100, x = 99 gives 0 and x = 100 gives 1. The 64-bit type leaves room for the squares,
    // as a distance of 50000 already squares to 2,500,000,000.
    const int64_t dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - (r.right - 1) : 0);
    const int64_t dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - (r.bottom - 1) : 0);
    return dx * dx + dy * dy;
}

// Of the monitors (full rectangle, work area), the work area of the one that holds the point or
// lies nearest; nullopt when there are none.
std::optional<Rect> NearestWorkArea(Point p, const std::vector<std::pair<Rect, Rect>>& monitors) {
    std::optional<Rect> best;
    int64_t bestDistance = 0;
    for (const auto& [full, work] : monitors) {
        const int64_t distance = DistanceSquared(p, full);
        // The strict comparison keeps the earlier of two equally near monitors. Distance is taken
        // to the full rectangle, so a point over a taskbar still selects that monitor although its
        // work area leaves the point out.
        if (!best || distance < bestDistance) {
            best = work;
            bestDistance = distance;
        }
    }
    return best;
}

Point PointOf(const QPoint& p) {
    return {p.x(), p.y()};
}

QPoint QPointOf(Point p) {
    return {p.x, p.y};
}

}  // namespace

QRect QRectOf(const Rect& rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

Rect RectOf(const QRect& rect) {
    // Built from the size because QRect::right() is left + width - 1: a QRect at 0 with width 100
    // reports 99, where Rect needs 100.
    return Rect::fromPointSize({rect.x(), rect.y()}, {rect.width(), rect.height()});
}

// The id goes into the widget's tag and, if the direct parent is a TemplateDialog, to that dialog
// as well, since ChildWindowById asks such a dialog and not the tags.
void SetControlId(QWidget* widget, int32_t id) {
    if (!widget)
        return;
    detail::WidgetTagOf(widget).controlId = id;
    // A template dialog keeps its own controls by id.
    if (auto* dialog = dynamic_cast<TemplateDialog*>(widget->parentWidget()))
        dialog->noteControlId(widget, id);
}

int32_t ControlIdOf(const QWidget* widget) {
    const detail::WidgetTag* tag = detail::FindWidgetTag(widget);
    return tag != nullptr ? tag->controlId : 0;
}

// Lists direct children only, in Qt's children() order, hidden ones included. Layouts and other
// plain objects are skipped, which is also what makes the static_cast valid.
std::vector<QWidget*> ChildWindows(const QWidget* parent) {
    std::vector<QWidget*> out;
    if (!parent)
        return out;
    for (QObject* child : parent->children()) {
        if (child->isWidgetType())
            out.push_back(static_cast<QWidget*>(child));
    }
    return out;
}

QWidget* ChildWindowById(const QWidget* parent, int32_t id) {
    if (!parent)
        return nullptr;
    // A template dialog answers from its table of its own controls.
    if (const auto* dialog = dynamic_cast<const TemplateDialog*>(parent))
        return dialog->control(id);
    // Else walks the children in place: forms look controls up by id once per control they lay
    // out.
    for (QObject* child : parent->children()) {
        // A child without a tag reports id 0, so looking up 0 finds the first child that was never
        // given an id.
        if (child->isWidgetType() && ControlIdOf(static_cast<QWidget*>(child)) == id)
            return static_cast<QWidget*>(child);
    }
    return nullptr;
}

QWidget* FirstChildWindow(const QWidget* parent) {
    const std::vector<QWidget*> children = ChildWindows(parent);
    return children.empty() ? nullptr : children.front();
}

namespace {

// Finds the widget's index among its parent's child widgets and steps from there. With siblings a,
// b, c, a step of 1 from c reaches index 3 and gives null; there is no wrapping round.
QWidget* SiblingAt(const QWidget* widget, int step) {
    if (!widget || !widget->parentWidget())
        return nullptr;
    const std::vector<QWidget*> siblings = ChildWindows(widget->parentWidget());
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] != widget)
            continue;
        // Signed arithmetic lets a step back from index 0 become -1 and fail the range test, where
        // an unsigned index would wrap to a huge value.
        const std::ptrdiff_t next = static_cast<std::ptrdiff_t>(i) + step;
        if (next < 0 || next >= static_cast<std::ptrdiff_t>(siblings.size()))
            return nullptr;
        return siblings[static_cast<std::size_t>(next)];
    }
    return nullptr;
}

}  // namespace

QWidget* NextSiblingWindow(const QWidget* widget) {
    return SiblingAt(widget, 1);
}

QWidget* PreviousSiblingWindow(const QWidget* widget) {
    return SiblingAt(widget, -1);
}

QWidget* ParentWindow(const QWidget* widget) {
    return widget ? widget->parentWidget() : nullptr;
}

QWidget* TopLevelWindowOf(const QWidget* widget) {
    return widget ? widget->window() : nullptr;
}

// A top-level rectangle includes the window frame. A child's is its own origin mapped to the
// screen, with its own size.
Rect WindowRectOnScreen(const QWidget* widget) {
    if (!widget)
        return {};
    if (widget->isWindow())
        return RectOf(widget->frameGeometry());
    return Rect::fromPointSize(PointOf(widget->mapToGlobal(QPoint(0, 0))),
                               {widget->width(), widget->height()});
}

Rect WindowRectInParent(const QWidget* widget) {
    if (!widget)
        return {};
    return widget->isWindow() ? RectOf(widget->frameGeometry()) : RectOf(widget->geometry());
}

Rect ClientRectOf(const QWidget* widget) {
    return widget ? Rect{0, 0, widget->width(), widget->height()} : Rect{};
}

Point ClientToScreen(const QWidget* widget, Point point) {
    return widget ? PointOf(widget->mapToGlobal(QPointOf(point))) : point;
}

Point ScreenToClient(const QWidget* widget, Point point) {
    return widget ? PointOf(widget->mapFromGlobal(QPointOf(point))) : point;
}

// Only the top-left corner is mapped, by way of the screen, and the size is carried over. A null
// widget on either side stands for screen coordinates: from a widget whose origin is at (100, 50)
// to null, a rectangle at (10, 10) moves to (110, 60).
Rect MapRect(const QWidget* from, const QWidget* to, const Rect& rect) {
    const Point topLeft = ScreenToClient(to, ClientToScreen(from, rect.topLeft()));
    return Rect::fromPointSize(topLeft, rect.size());
}

void MoveWindowTo(QWidget* widget, const Rect& rect) {
    if (!widget)
        return;
    if (widget->isWindow()) {
        // Top-level rectangles include the frame; Qt's move takes the frame's corner as well.
        widget->move(rect.left, rect.top);
        // Qt's resize() takes the size without the frame, so the frame's share is subtracted: for
        // a 400x300 rectangle and a frame adding 16x39, the widget is resized to 384x261.
        const QSize frameExtra = widget->frameGeometry().size() - widget->size();
        widget->resize(rect.width() - frameExtra.width(), rect.height() - frameExtra.height());
    } else {
        widget->setGeometry(QRectOf(rect));
    }
}

void MoveWindowPosition(QWidget* widget, Point topLeft) {
    if (widget)
        widget->move(topLeft.x, topLeft.y);
}

void ResizeWindow(QWidget* widget, Size size) {
    if (widget)
        widget->resize(size.cx, size.cy);
}

void SetTopMost(QWidget* widget, bool topMost) {
    // Leaving early when the flag already has the wanted value spares the window the hide and show
    // that a flag change brings.
    if (!widget || !widget->isWindow() || IsTopMost(widget) == topMost)
        return;
    const bool visible = widget->isVisible();
    const bool noActivate = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    // Changing a window flag makes Qt hide the widget, which is why visibility is read beforehand
    // and a visible window is shown again below.
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (visible) {
        // The window was already on screen, so showing it again must not take activation from
        // another one. The attribute is put back to its earlier value afterwards.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}

bool IsTopMost(const QWidget* widget) {
    return widget && widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Top-level widgets go through Qt's own window states. For a child, Minimize and Maximize only
// record the state in its tag and neither move nor show it.
void ShowWindowAs(QWidget* widget, ShowCommand command) {
    if (!widget)
        return;
    switch (command) {
        case ShowCommand::Hide:
            widget->hide();
            break;
        case ShowCommand::ShowNormal:
            widget->show();
            // Only a top-level widget is activated; activating through a child would raise it
            // among its siblings and activate the window around it.
            if (widget->isWindow())
                ActivateWindow(widget);
            break;
        case ShowCommand::ShowNoActivate: {
            const bool noActivate = widget->testAttribute(Qt::WA_ShowWithoutActivating);
            widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
            widget->show();
            widget->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
            break;
        }
        case ShowCommand::Minimize:
            if (widget->isWindow())
                widget->showMinimized();
            else
                NoteShowState(widget, ShowState::Minimized);
            break;
        case ShowCommand::Maximize:
            if (widget->isWindow())
                widget->showMaximized();
            else
                NoteShowState(widget, ShowState::Maximized);
            break;
        case ShowCommand::Restore:
            if (widget->isWindow()) {
                widget->showNormal();
            } else {
                // A child returns to the normal rectangle in its tag if there is one, and
                // otherwise stays where it is. The geometry is set before show() so that a hidden
                // child appears in its final place.
                const detail::WidgetTag* tag = detail::FindWidgetTag(widget);
                if (tag != nullptr && tag->normalRect)
                    widget->setGeometry(QRectOf(*tag->normalRect));
                NoteShowState(widget, ShowState::Normal);
                widget->show();
            }
            break;
    }
}

WindowPlacement GetWindowPlacement(const QWidget* widget) {
    WindowPlacement placement;
    if (!widget)
        return placement;
    if (widget->isWindow()) {
        const Qt::WindowStates states = widget->windowState();
        // Minimized is tested first because Qt can hold both flags at once: a maximised window
        // that was then minimised reports Minimized.
        placement.state = states.testFlag(Qt::WindowMinimized)   ? ShowState::Minimized
                          : states.testFlag(Qt::WindowMaximized) ? ShowState::Maximized
                                                                 : ShowState::Normal;
        const QRect normal = widget->normalGeometry();
        placement.normal = normal.isValid() && placement.state != ShowState::Normal
                               ? RectOf(normal)
                               : WindowRectInParent(widget);
        return placement;
    }
    const detail::WidgetTag* tag = detail::FindWidgetTag(widget);
    // A stored state of 0 counts as never noted and is read as Normal, the same as having no tag.
    placement.state = tag != nullptr && tag->showState != 0 ? static_cast<ShowState>(tag->showState)
                                                            : ShowState::Normal;
    // The saved rectangle is used only while the child is not normal. In the normal state the live
    // geometry is reported, since the child may have moved after the rectangle was saved.
    placement.normal = tag != nullptr && tag->normalRect && placement.state != ShowState::Normal
                           ? *tag->normalRect
                           : WindowRectInParent(widget);
    return placement;
}

void SetWindowPlacement(QWidget* widget, const WindowPlacement& placement) {
    if (!widget)
        return;
    if (widget->isWindow()) {
        // The normal rectangle is set in the normal state, then the window takes its state.
        widget->setWindowState(Qt::WindowNoState);
        MoveWindowTo(widget, placement.normal);
        if (placement.state != ShowState::Normal) {
            widget->setWindowState(placement.state == ShowState::Maximized ? Qt::WindowMaximized
                                                                           : Qt::WindowMinimized);
        }
        return;
    }
    // A child's rectangle and state are both remembered, but the geometry is applied only for
    // Normal. A maximised child keeps its present geometry until ShowWindowAs with Restore applies
    // the saved rectangle.
    detail::WidgetTag& tag = detail::WidgetTagOf(widget);
    tag.normalRect = placement.normal;
    tag.showState = static_cast<int32_t>(placement.state);
    if (placement.state == ShowState::Normal)
        widget->setGeometry(QRectOf(placement.normal));
}

// Turns the widget into a window of its own and leaves it hidden, so the caller has to show it.
// The rectangle is applied with setGeometry(), which for a window excludes the frame, unlike
// MoveWindowTo.
void ReparentToTopLevel(QWidget* widget, const Rect& rect, TopLevelFrame frame, bool topMost) {
    if (!widget)
        return;
    Qt::WindowFlags flags = Qt::Window;
    if (frame == TopLevelFrame::Frameless)
        flags |= Qt::FramelessWindowHint;
    if (topMost)
        flags |= Qt::WindowStaysOnTopHint;
    widget->hide();
    widget->setParent(nullptr, flags);
    // Set after setParent(), which moves the widget to (0, 0) and would undo an earlier position.
    widget->setGeometry(QRectOf(rect));
}

void ReparentToChild(QWidget* widget, QWidget* parent, const Rect& rect) {
    if (!widget)
        return;
    widget->hide();
    // Qt::Widget drops the window flags, so the widget is embedded in the parent and the rectangle
    // is read in the parent's coordinates. With a null parent it would still be a top-level
    // window. It stays hidden until shown.
    widget->setParent(parent, Qt::Widget);
    widget->setGeometry(QRectOf(rect));
}

void SetFocusTo(QWidget* widget) {
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
}

QWidget* FocusWindow() {
    return QApplication::focusWidget();
}

void SetCaptureTo(QWidget* widget) {
    if (widget)
        widget->grabMouse();
}

void ReleaseCaptureFrom(QWidget* widget) {
    // Released only if this widget holds the grab, so a late call from one widget cannot end
    // another's capture.
    if (widget && QWidget::mouseGrabber() == widget)
        widget->releaseMouse();
}

QWidget* CaptureWindow() {
    return QWidget::mouseGrabber();
}

Point CursorPosition() {
    return PointOf(QCursor::pos());
}

void SetCursorPosition(Point screenPoint) {
    QCursor::setPos(QPointOf(screenPoint));
}

QWidget* ActiveWindow() {
    return QApplication::activeWindow();
}

void ActivateWindow(QWidget* widget) {
    if (!widget)
        return;
    widget->raise();
    widget->activateWindow();
}

// Covers the primary screen only and ignores fake monitors, unlike WorkAreaAt. Without a screen
// the rectangle is empty.
Rect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? RectOf(screen->availableGeometry()) : Rect{};
}

Rect DesktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? RectOf(screen->geometry()) : Rect{};
}

Rect WorkAreaAt(Point screenPoint) {
    std::vector<std::pair<Rect, Rect>> monitors;
    // A fake monitor has no taskbar or other reserved edge: its work area also serves as its full
    // rectangle.
    if (const auto& fake = FakeMonitors()) {
        for (const Rect& work : *fake)
            monitors.emplace_back(work, work);
    } else {
        for (const QScreen* screen : QGuiApplication::screens())
            monitors.emplace_back(RectOf(screen->geometry()), RectOf(screen->availableGeometry()));
    }
    // With no monitors at all, real or fake, the primary screen's full rectangle is the answer.
    return NearestWorkArea(screenPoint, monitors).value_or(DesktopRect());
}

QWidget* WindowAtPoint(Point screenPoint) {
    return QApplication::widgetAt(QPointOf(screenPoint));
}

// The list in force is kept in previous_ and put back by the destructor, so scopes may be nested
// but must end in the reverse order of their creation.
ScopedFakeMonitors::ScopedFakeMonitors(std::vector<Rect> workAreas)
    : previous_(std::move(FakeMonitors())) {
    FakeMonitors() = std::move(workAreas);
}

ScopedFakeMonitors::~ScopedFakeMonitors() {
    FakeMonitors() = std::move(previous_);
}

}  // namespace platform::ui
