/*
 * Draws and runs the frame of an MDI child, which either sits inside an MdiClient or floats as a
 * top-level window, with client_ null while it floats. Mouse presses are hit-tested and become
 * system commands, as do picks from the system menu, and defaultSysCommand carries them out. Three
 * kinds of interaction hold the mouse: a pressed caption button (pressed_), a mouse drag
 * (dragHit_) and a keyboard move or size (track_). The mouse handlers check them in a fixed order,
 * and whichever ends must release its grab. An application-wide event filter adds activation on a
 * press anywhere inside a frame.
 */
#include "platform/ui/MdiChildFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/MdiClient.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

namespace {

// Drags measure in global coordinates, because local ones shift as the frame moves under the
// pointer.
Point GlobalPointOf(const QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    return {p.x(), p.y()};
}

Point LocalPointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

// The key that opens a frame's system menu from the keyboard: Alt+Minus for a frame inside a
// client, Alt+Space for a floating one.
bool IsSystemMenuKey(const QKeyEvent* key, const MdiChildFrame& frame) {
    // The keypad modifier is masked out so that Minus on the numeric keypad works too. Any further
    // modifier, as in Ctrl+Alt+Minus, makes the comparison fail.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    return key->key() == (frame.isFloating() ? Qt::Key_Space : Qt::Key_Minus);
}

// Activates the frame under every press before the widget under the pointer handles it, so a
// click on a form's control brings its screen to the front as a click on the caption does. It
// also takes the system-menu key before the widget with the keyboard sees it: an edit would
// type the character instead.
class PressActivationFilter final : public QObject {
public:
    // Mouse presses are passed on after the activation, so the widget still gets its click. The
    // system-menu key is the one event swallowed here. The filter sits on the application and sees
    // non-widget objects as well, so the casts below depend on the isWidgetType test.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType())
            return false;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (MdiChildFrame* frame = FrameOfWidget(static_cast<QWidget*>(watched)))
                frame->mouseActivate();
        } else if (type == QEvent::KeyPress) {
            MdiChildFrame* frame = FrameOfWidget(static_cast<QWidget*>(watched));
            // During a keyboard move or size the key is let through, so that keyPressEvent handles
            // it like the other keys.
            if (frame && !frame->isKeyboardTracking() &&
                IsSystemMenuKey(static_cast<QKeyEvent*>(event), *frame)) {
                frame->trackSystemMenu(frame->systemMenuPoint());
                return true;
            }
        }
        return false;
    }
};

// The hit code of a keyboard size over the chosen edges (0 when none is chosen yet).
int32_t SizingHitOf(int32_t horizontalEdge, int32_t verticalEdge) {
    // A corner results when both edges are chosen: kLeft with kTop gives kTopLeft. With one edge
    // chosen that edge is returned, and with none the final return yields 0.
    if (horizontalEdge == hit::kLeft)
        return verticalEdge == hit::kTop      ? hit::kTopLeft
               : verticalEdge == hit::kBottom ? hit::kBottomLeft
                                              : hit::kLeft;
    if (horizontalEdge == hit::kRight)
        return verticalEdge == hit::kTop      ? hit::kTopRight
               : verticalEdge == hit::kBottom ? hit::kBottomRight
                                              : hit::kRight;
    return verticalEdge;
}

// Called by every frame's constructor, but installs a single filter. If no application object
// exists yet nothing is remembered, so a later frame tries again. The application becomes the
// filter's parent and deletes it.
void InstallPressActivation() {
    static PressActivationFilter* filter = nullptr;
    if (filter || !QApplication::instance())
        return;
    filter = new PressActivationFilter;
    filter->setParent(QApplication::instance());
    QApplication::instance()->installEventFilter(filter);
}

}  // namespace

MdiChildFrame* FrameOfWidget(QWidget* widget) {
    // Within the widget's own window only: a dialog or pop-up owned by a frame is not inside it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // The frame test comes before the window test because a floating frame is itself a window;
        // the other way round it would never be found.
        if (auto* frame = dynamic_cast<MdiChildFrame*>(w))
            return frame;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// Hover and mouse tracking deliver moves with no button down, which the hot button and the sizing
// cursors need. The frame starts hidden, and without a client it becomes a frameless top-level
// window.
MdiChildFrame::MdiChildFrame(MdiClient* client) : QWidget(client), client_(client) {
    InstallPressActivation();
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    hide();
    if (client_)
        client_->attach(this);
    else
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

MdiChildFrame::~MdiChildFrame() {
    if (client_)
        client_->detach(this);
}

// The pane is placed again because its rectangle comes from the borders, which clientRect reads
// afresh.
void MdiChildFrame::setFrameStyle(const FrameStyle& style) {
    style_ = style;
    placePane();
    update();
}

Rect MdiChildFrame::clientRect() const {
    const FrameBorders b = borders();
    Rect r{b.left, b.top, width() - b.right, height() - b.bottom};
    // A frame smaller than its borders gets an empty client area instead of a negative one: at
    // width 6 with borders of 4 on both sides, left is 4 and right would be 2, so right becomes 4.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

void MdiChildFrame::setTitle(const std::string& utf8) {
    title_ = utf8;
    setWindowTitle(QString::fromStdString(utf8));
    update();
}

// The smallest size a drag may reach: the borders, the visible caption buttons with 2 units added
// to each, and two edges. Three visible buttons 16 wide contribute 3 * 18 = 54. Hidden buttons
// take no room.
Size MdiChildFrame::minimumTrackSize() const {
    const FrameBorders b = borders();
    int32_t buttons = 0;
    for (const MdiCaptionButton& button : buttons_) {
        if (button.visible)
            buttons += button.rect.width() + 2;
    }
    return {b.left + b.right + buttons + 2 * kSystemMetrics.edge, b.top + b.bottom};
}

// Gives the index of the first visible button at the point, or -1. Disabled buttons are found too,
// so mousePressEvent has to check enabled itself.
int MdiChildFrame::buttonAt(Point windowPoint) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].visible && buttons_[i].rect.contains(windowPoint))
            return static_cast<int>(i);
    }
    return -1;
}

int32_t MdiChildFrame::hitTest(Point windowPoint) const {
    // Buttons are asked first, so a point on one yields the button's own hit code rather than that
    // of the frame part beneath it.
    const int index = buttonAt(windowPoint);
    if (index >= 0)
        return buttons_[static_cast<std::size_t>(index)].hitCode;
    return FrameHitTest(style_, frameSize(), windowPoint);
}

void MdiChildFrame::setCaptionButtons(std::vector<MdiCaptionButton> buttons) {
    if (buttons == buttons_)
        return;
    buttons_ = std::move(buttons);
    // hot_ and pressed_ are indexes into buttons_, so one that is past the end of the new list
    // must be dropped before anything uses it. With pressed_ at 2 and two new buttons, it becomes
    // -1.
    if (hot_ >= static_cast<int>(buttons_.size()))
        hot_ = -1;
    if (pressed_ >= static_cast<int>(buttons_.size()))
        pressed_ = -1;
    update();
}

void MdiChildFrame::setHot(int index) {
    if (index == hot_)
        return;
    // The new index is stored before hotButtonChanged runs, so the handler already sees the
    // current state. -1 stands for no hot button.
    hot_ = index;
    update();
    hotButtonChanged(index);
}

void MdiChildFrame::defaultSysCommand(int32_t command, int32_t lParam) {
    switch (command) {
        case syscmd::kMove:
        case syscmd::kSize:
            // The same commands serve mouse and keyboard. leftDown_ is set just while
            // mousePressEvent sends its command, so a move or size chosen from the menu arrives
            // with it clear and starts keyboard tracking. For a mouse size, lParam is the hit code
            // of the grabbed edge or corner.
            if (leftDown_) {
                // A press on the caption or the border: a drag by the mouse.
                dragHit_ = command == syscmd::kMove ? hit::kCaption : lParam;
                // The rectangle at the start is kept for the whole drag, and mouseMoveEvent
                // applies the total pointer distance to it. dragPointer_ has been set by
                // mousePressEvent before the command was sent.
                dragStart_ = WindowRectInParent(this);
                grabMouse();
            } else {
                beginKeyboardTrack(command == syscmd::kMove ? Track::Move : Track::Size);
            }
            break;
        case syscmd::kMaximize:
            // A floating frame is maximized by the window system; one inside a client fills the
            // client's area by itself.
            if (isFloating())
                showMaximized();
            else
                ownMaximize();
            break;
        case syscmd::kLeaveOwnMaximize:
            leaveOwnMaximize();
            break;
        case syscmd::kMinimize:
            minimizeFrame();
            break;
        case syscmd::kRestore:
            restoreFrame();
            break;
        case syscmd::kClose:
            close();
            break;
        default:
            break;
    }
}

// --- system menu ---------------------------------------------------------------------------------

MenuModel MdiChildFrame::systemMenu() const {
    const bool minimized = isMinimizedFrame();
    const bool maximized = ownMaximized_ || isSystemMaximized();
    const bool normal = !minimized && !maximized;
    MenuModel menu;
    // A frame can be minimized while ownMaximized_ is still set. The entry then sends kRestore,
    // which brings it back filling the client; opened again in that state, the menu offers
    // kLeaveOwnMaximize, which returns it to its earlier rectangle.
    const int32_t restore =
        ownMaximized_ && !minimized ? syscmd::kLeaveOwnMaximize : syscmd::kRestore;
    menu.appendCommand(restore, "元のサイズに戻す(&R)");
    menu.setEnabled(restore, minimized || maximized);
    menu.appendCommand(syscmd::kMove, "移動(&M)");
    // Move and size need the normal state, matching the conditions under which beginKeyboardTrack
    // agrees to start.
    menu.setEnabled(syscmd::kMove, normal);
    menu.appendCommand(syscmd::kSize, "サイズ変更(&S)");
    menu.setEnabled(syscmd::kSize, normal && style_.sizingBorder);
    menu.appendCommand(syscmd::kMinimize, "最小化(&N)");
    menu.setEnabled(syscmd::kMinimize, style_.minimizeBox && !minimized);
    menu.appendCommand(syscmd::kMaximize, "最大化(&X)");
    menu.setEnabled(syscmd::kMaximize, style_.maximizeBox && !maximized);
    menu.appendSeparator();
    menu.appendCommand(syscmd::kClose, "閉じる(&C)");
    menu.setEnabled(syscmd::kClose, !style_.closeDisabled);
    return menu;
}

void MdiChildFrame::trackSystemMenu(Point screenPoint) {
    if (!style_.systemMenu)
        return;
    // The model is built afresh for each opening so that the enabled states match the frame at
    // that moment. It must outlive item, which points into it.
    const MenuModel menu = systemMenu();
    const int32_t chosen = TrackPopupMenu(menu, screenPoint, this);
    // A greyed command cannot be chosen, whatever the runner answers.
    const MenuItem* item = chosen != 0 ? menu.findCommand(chosen) : nullptr;
    if (item && item->enabled)
        sendSysCommand(chosen);
}

Point MdiChildFrame::systemMenuPoint() const {
    const Rect caption = captionRect();
    // The menu opens at the caption's lower left corner, or at the frame's top edge when there is
    // no caption.
    return ClientToScreen(this, {caption.left, caption.isEmpty() ? 0 : caption.bottom});
}

void MdiChildFrame::nonClientRightButtonUp(int32_t hitCode, Point screenPoint) {
    if (hitCode == hit::kCaption || hitCode == hit::kSystemMenu)
        trackSystemMenu(screenPoint);
}

// --- keyboard move and size ----------------------------------------------------------------------

void MdiChildFrame::beginKeyboardTrack(Track track) {
    // Starts from a visible frame in its normal state with no other move, size or drag running. A
    // second start would overwrite trackStart_, the rectangle Escape goes back to.
    if (track_ != Track::None || dragHit_ != hit::kNowhere || !isVisible() || isMinimizedFrame() ||
        ownMaximized_ || isSystemMaximized())
        return;
    if (track == Track::Size && !style_.sizingBorder)
        return;
    activate();
    track_ = track;
    trackStart_ = WindowRectInParent(this);
    trackHorizontalEdge_ = 0;
    trackVerticalEdge_ = 0;
    trackOffset_ = {};
    // With no reference point yet, the first mouse move just records where the pointer is, so the
    // frame does not jump by the distance to an old position.
    trackPointer_.reset();
    grabKeyboard();
    grabMouse(track == Track::Move ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void MdiChildFrame::applyKeyboardTrack() {
    const int32_t code = track_ == Track::Move
                             ? hit::kCaption
                             : SizingHitOf(trackHorizontalEdge_, trackVerticalEdge_);
    // A size with no edge chosen yet has nothing to change, so arrow and mouse input leaves the
    // frame alone until then.
    if (code == 0)
        return;
    // Computed from the starting rectangle and the whole offset so far, not from the current one,
    // so a step held back by the minimum size does not distort later steps.
    Rect proposed = DragRect(code, trackStart_, trackOffset_, minimumTrackSize());
    if (track_ == Track::Move)
        moving(proposed);
    MoveWindowTo(this, proposed);
}

void MdiChildFrame::endKeyboardTrack(PutBack putBack) {
    if (track_ == Track::None)
        return;
    // track_ is cleared before the grabs are released and the frame is moved, so events raised by
    // those calls find the tracking over and a nested call returns at once.
    track_ = Track::None;
    releaseKeyboard();
    releaseMouse();
    // PutBack::Yes undoes the whole move or size; otherwise the frame stays where the last step
    // left it.
    if (putBack == PutBack::Yes)
        MoveWindowTo(this, trackStart_);
}

void MdiChildFrame::keyPressEvent(QKeyEvent* event) {
    if (track_ == Track::None) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The frame has the keyboard until the move or size ends: every key is its own.
    event->accept();
    int32_t dx = 0;
    int32_t dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = -1;
            break;
        case Qt::Key_Down:
            dy = 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endKeyboardTrack(PutBack::No);
            return;
        case Qt::Key_Escape:
            endKeyboardTrack(PutBack::Yes);
            return;
        default:
            return;
    }
    // For a size, Left, Left, Right runs as follows: the first Left picks the left edge and moves
    // nothing, the second moves that edge one step out, and Right brings the same edge back. An Up
    // after that picks the top edge, so later arrows work on the top left corner.
    if (track_ == Track::Size) {
        // The first arrow of an axis picks the edge it works on; the next ones move that edge.
        if (dx != 0 && trackHorizontalEdge_ == 0) {
            trackHorizontalEdge_ = dx < 0 ? hit::kLeft : hit::kRight;
            return;
        }
        if (dy != 0 && trackVerticalEdge_ == 0) {
            trackVerticalEdge_ = dy < 0 ? hit::kTop : hit::kBottom;
            return;
        }
    }
    trackOffset_.x += dx * kKeyboardTrackStep;
    trackOffset_.y += dy * kKeyboardTrackStep;
    applyKeyboardTrack();
}

void MdiChildFrame::ownMaximize() {
    if (isFloating() || ownMaximized_)
        return;
    // Restoring first makes restoreRect_ hold the normal rectangle; otherwise leaving the
    // maximized state would return the frame to its minimized one.
    if (isMinimizedFrame())
        restoreFrame();
    restoreRect_ = WindowRectInParent(this);
    ownMaximized_ = true;
    MoveWindowTo(this, client_->area());
    update();
}

void MdiChildFrame::leaveOwnMaximize() {
    if (!ownMaximized_)
        return;
    // The flag is cleared before the move, so handlers run by the move see the frame as no longer
    // maximized.
    ownMaximized_ = false;
    if (restoreRect_)
        MoveWindowTo(this, *restoreRect_);
    restoreRect_.reset();
    update();
}

// A floating frame's state comes from the window system, while inside a client it is kept in the
// frame's window placement.
bool MdiChildFrame::isMinimizedFrame() const {
    if (isFloating())
        return isMinimized();
    return GetWindowPlacement(this).state == ShowState::Minimized;
}

bool MdiChildFrame::isSystemMaximized() const {
    return isFloating() && isMaximized();
}

void MdiChildFrame::minimizeFrame() {
    if (isFloating()) {
        showMinimized();
        return;
    }
    if (isMinimizedFrame())
        return;
    // The current rectangle is saved as the normal one, and restoreFrame goes back to it. For an
    // own-maximized frame that is the client's area, and ownMaximized_ stays set meanwhile.
    SetWindowPlacement(this, {WindowRectInParent(this), ShowState::Minimized});
    client_->arrangeMinimized();
    update();
}

void MdiChildFrame::restoreFrame() {
    if (isFloating()) {
        showNormal();
        return;
    }
    if (!isMinimizedFrame())
        return;
    // Back in the normal state, at the normal rectangle.
    SetWindowPlacement(this, {GetWindowPlacement(this).normal, ShowState::Normal});
    // The set of minimized frames has changed, so the client arranges them again, as it does after
    // a minimize.
    client_->arrangeMinimized();
    update();
}

void MdiChildFrame::keepInsideClient() {
    if (isFloating() || ownMaximized_ || isMinimizedFrame())
        return;
    const Rect area = client_->area();
    // An area with no width or height offers no position to move to, so the frame stays put.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const Rect now = WindowRectInParent(this);
    const Point inside = PositionInside(now, area);
    // Only the position is corrected; the size is kept even when the frame is larger than the
    // area.
    if (inside != now.topLeft())
        MoveWindowPosition(this, inside);
}

void MdiChildFrame::floatOnDesktop(const Rect& screenRect, bool topMost) {
    if (ownMaximized_) {
        // The maximized state is dropped without moving the frame, since screenRect decides its
        // place and size below.
        ownMaximized_ = false;
        restoreRect_.reset();
    }
    if (!isFloating()) {
        if (isMinimizedFrame())
            SetWindowPlacement(this, {GetWindowPlacement(this).normal, ShowState::Normal});
        MdiClient* old = client_;
        // client_ is cleared before detach and the reparenting, so a hide event raised on the way
        // does not make the old client activate another frame.
        client_ = nullptr;
        old->detach(this);
    }
    ReparentToTopLevel(this, screenRect, TopLevelFrame::Frameless, topMost);
    placePane();
}

void MdiChildFrame::dockInto(MdiClient* client, const Rect& rect) {
    if (!client)
        return;
    if (client_ && client_ != client) {
        MdiClient* old = client_;
        client_ = nullptr;
        old->detach(this);
    }
    ReparentToChild(this, client, rect);
    // The client is told after the frame has become its child. Docking into the client it already
    // belongs to just places it at rect, without a second attach.
    if (client_ != client) {
        client_ = client;
        client_->attach(this);
    }
    placePane();
}

void MdiChildFrame::activate() {
    if (client_) {
        client_->activateFrame(this);
        return;
    }
    // When the window system does report the activation, changeEvent passes it on again, and
    // setActiveLook ignores the repeat.
    raise();
    activateWindow();
    // The window system may answer later (or, off screen, not at all): draw active now.
    activationChanged(true);
}

void MdiChildFrame::mouseActivate() {
    // The press filter calls this for every press inside the frame, so a frame that is already
    // active and first in the client's list returns without activating again. Being active alone
    // is not enough.
    if (client_ && client_->activeFrame() == this && client_->frames().front() == this)
        return;
    if (!client_ && activeLook_ && isActiveWindow())
        return;
    activate();
}

void MdiChildFrame::activationChanged(bool active) {
    setActiveLook(active);
}

void MdiChildFrame::setActiveLook(bool active) {
    if (active == activeLook_)
        return;
    activeLook_ = active;
    update();
}

void MdiChildFrame::paintNonClient(DrawingContext& dc) {
    const Size size = frameSize();
    const FrameBorders b = borders();
    const ColorRef face = GetSystemColor(SystemColor::ButtonFace);
    const ColorRef shadow = GetSystemColor(SystemColor::ButtonShadow);
    dc.fillRect({0, 0, size.cx, b.top}, face);
    dc.fillRect({0, 0, b.left, size.cy}, face);
    dc.fillRect({size.cx - b.right, 0, size.cx, size.cy}, face);
    dc.fillRect({0, size.cy - b.bottom, size.cx, size.cy}, face);
    // The outline goes over the four border strips and must be drawn after them, or they would
    // cover it.
    dc.frameRect({0, 0, size.cx, size.cy}, shadow);
    const Rect caption = captionRect();
    if (caption.isEmpty())
        return;
    const ColorRef band = activeLook_ ? GetSystemColor(SystemColor::Highlight) : shadow;
    dc.fillRect(caption, band);
    ScopedFont font(dc, LogicalFont::fromPoints("MS UI Gothic", 9, kWeightBold));
    dc.setTextColor(GetSystemColor(SystemColor::HighlightText));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    // NoPrefix keeps an ampersand in the title visible: under the prefix rules "R&D" would show as
    // "RD". A title too long for the caption ends in "...".
    dc.drawText(title_, caption.deflatedBy(4, 0),
                TextFormat::SingleLine | TextFormat::VCenter | TextFormat::EndEllipsis |
                    TextFormat::NoPrefix);
}

// An override may change the proposed rectangle, because the callers hand the same variable to
// MoveWindowTo afterwards. It is called for moves, not for sizes.
void MdiChildFrame::moving(Rect&) {}

void MdiChildFrame::captionDoubleClicked() {
    // The minimized test comes first because such a frame may also be own-maximized, and a double
    // click should then undo the minimizing before anything else.
    if (isMinimizedFrame() || isSystemMaximized())
        sendSysCommand(syscmd::kRestore);
    else if (ownMaximized_)
        sendSysCommand(syscmd::kLeaveOwnMaximize);
    else if (style_.maximizeBox)
        sendSysCommand(syscmd::kMaximize);
}

void MdiChildFrame::placePane() {
    // The pane is looked up by its id on every call, so a frame that has none yet is simply
    // skipped.
    if (QWidget* pane = ChildWindowById(this, kPaneControlId))
        MoveWindowTo(pane, clientRect());
}

void MdiChildFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, {0, 0, width(), height()});
    // Without a pane nothing else covers the client area, so the frame fills it itself.
    if (!ChildWindowById(this, kPaneControlId))
        dc.fillRect(clientRect(), GetSystemColor(SystemColor::ButtonFace));
    paintNonClient(dc);
}

void MdiChildFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePane();
}

void MdiChildFrame::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    moved();
}

void MdiChildFrame::mousePressEvent(QMouseEvent* event) {
    if (track_ != Track::None) {
        // A left click keeps the keyboard move or size, a right click takes it back.
        endKeyboardTrack(event->button() == Qt::RightButton ? PutBack::Yes : PutBack::No);
        return;
    }
    const Point local = LocalPointOf(event);
    const int32_t code = hitTest(local);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int button = buttonAt(local);
    if (button >= 0) {
        // A press on a disabled button is swallowed, so it does not start a move of the caption
        // around it.
        if (buttons_[static_cast<std::size_t>(button)].enabled) {
            pressed_ = button;
            pressedInside_ = true;
            // The grab brings the release to the frame even when the pointer has left it, so the
            // pressed state can be cleared.
            grabMouse();
            update();
        }
        return;
    }
    // The drag starts where the press was, not where the pointer is by now.
    dragPointer_ = GlobalPointOf(event);
    // The flag brackets the command: defaultSysCommand must read it during the call, and a later
    // move or size from the menu must find it clear.
    leftDown_ = true;
    if (code == hit::kCaption) {
        sendSysCommand(syscmd::kMove, code);
    } else if (IsSizingHit(code) && code != hit::kBorder) {
        sendSysCommand(syscmd::kSize, code);
    }
    leftDown_ = false;
}

void MdiChildFrame::mouseMoveEvent(QMouseEvent* event) {
    const Point local = LocalPointOf(event);
    if (track_ != Track::None) {
        // The pointer moves the frame (or the chosen edges) by as much as it moved itself.
        const Point now = GlobalPointOf(event);
        // If the first move is at x = 100 and the next at x = 110, the first adds nothing and the
        // second adds 10 to the offset. Arrow steps add to the same offset, so keys and pointer
        // can be mixed.
        if (trackPointer_) {
            trackOffset_.x += now.x - trackPointer_->x;
            trackOffset_.y += now.y - trackPointer_->y;
            applyKeyboardTrack();
        }
        trackPointer_ = now;
        return;
    }
    if (pressed_ >= 0) {
        // While a button is held, moves only note whether the pointer is still over it. Sliding
        // off and back on is allowed, and the release decides whether the command is sent.
        const bool inside = buttons_[static_cast<std::size_t>(pressed_)].rect.contains(local);
        if (inside != pressedInside_) {
            pressedInside_ = inside;
            update();
        }
        return;
    }
    if (dragHit_ != hit::kNowhere) {
        const Point now = GlobalPointOf(event);
        // A press at (200, 100) with the pointer now at (230, 90) gives the offset (30, -10),
        // applied to the rectangle the drag began with.
        Rect proposed =
            DragRect(dragHit_, dragStart_, {now.x - dragPointer_.x, now.y - dragPointer_.y},
                     minimumTrackSize());
        if (dragHit_ == hit::kCaption)
            moving(proposed);
        MoveWindowTo(this, proposed);
        return;
    }
    setHot(buttonAt(local));
    // The pointer shows which way a press on the border sizes the frame.
    switch (hitTest(local)) {
        case hit::kLeft:
        case hit::kRight:
            setCursor(Qt::SizeHorCursor);
            break;
        case hit::kTop:
        case hit::kBottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case hit::kTopLeft:
        case hit::kBottomRight:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case hit::kTopRight:
        case hit::kBottomLeft:
            setCursor(Qt::SizeBDiagCursor);
            break;
        default:
            unsetCursor();
            break;
    }
}

void MdiChildFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Keyboard tracking ends on a press, so a release during it means nothing and must not reach
    // the button and drag handling below.
    if (track_ != Track::None)
        return;
    if (event->button() == Qt::RightButton) {
        const Point local = LocalPointOf(event);
        const int32_t code = hitTest(local);
        if (code != hit::kClient && code != hit::kNowhere)
            nonClientRightButtonUp(code, GlobalPointOf(event));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (pressed_ >= 0) {
        // The index is copied, and the pressed state and the grab are given up, before the command
        // goes out: a command may close the frame or start a move that takes the mouse for itself.
        const int index = pressed_;
        const bool inside =
            buttons_[static_cast<std::size_t>(index)].rect.contains(LocalPointOf(event));
        pressed_ = -1;
        pressedInside_ = false;
        releaseMouse();
        update();
        if (inside)
            sendSysCommand(buttons_[static_cast<std::size_t>(index)].command);
        return;
    }
    endDrag();
}

void MdiChildFrame::endDrag() {
    if (dragHit_ == hit::kNowhere)
        return;
    // The guard above keeps this from releasing a grab that no drag holds, since every left
    // release not meant for a button ends up here.
    dragHit_ = hit::kNowhere;
    releaseMouse();
}

void MdiChildFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && buttonAt(LocalPointOf(event)) < 0 &&
        hitTest(LocalPointOf(event)) == hit::kCaption) {
        // The first click of the pair may have begun a drag on the caption; it is ended so that
        // the frame does not follow the pointer after its state changes.
        endDrag();
        captionDoubleClicked();
        return;
    }
    // Qt sends a double click in place of the second press, so it is handled as one; otherwise
    // quick clicks on a caption button would lose every other click.
    mousePressEvent(event);
}

void MdiChildFrame::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A held button keeps its hot state when the pointer leaves, until the press is over.
    if (pressed_ < 0)
        setHot(-1);
}

void MdiChildFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Window activation concerns just a floating frame; one inside a client shares its window with
    // the client and other frames.
    if (event->type() == QEvent::ActivationChange && isFloating())
        activationChanged(isActiveWindow());
}

void MdiChildFrame::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding must end a keyboard move or size, or the frame would keep the keyboard and mouse
    // grabs while out of sight.
    endKeyboardTrack(PutBack::No);
    // A hidden frame (a closed one waits hidden for its deletion) is no longer the active one.
    if (client_ && client_->activeFrame() == this) {
        // This frame gives up its active look before the client activates another, so two frames
        // are not shown active at once.
        activationChanged(false);
        client_->activateNextAfter(this);
    }
}

}  // namespace platform::ui
