/*
 * Carries payloads from one window of the program to another by drag and drop. DoDrag passes the
 * payload to the current runner, which wraps it in InProcessMimeData; DropTarget, an event filter
 * on the receiving window, recognises that class, compares the format with its list and calls its
 * handler on the drop. The action set on the event travels back and becomes the effect that run()
 * returns. The default runner uses QDrag, while the scripted one sends the drag events to queued
 * windows itself.
 */
#include "platform/ui/DragDrop.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <algorithm>

namespace platform::ui {

namespace {

// The program's own drag data: the payload rides along as a C++ value. Data of any other class
// (another program's drag, which Qt hands over as its own QMimeData) is never ours.
class InProcessMimeData final : public QMimeData {
public:
    // Reads from payload_, since the parameter has already been moved from. The bytes are also
    // published under the private MIME type, but DropTarget uses the C++ value.
    explicit InProcessMimeData(DragPayload payload) : payload_(std::move(payload)) {
        setData(QString::fromStdString(PrivateDragMimeType(payload_.format)),
                QByteArray(payload_.bytes.data(), static_cast<qsizetype>(payload_.bytes.size())));
    }
    const DragPayload& payload() const { return payload_; }

private:
    DragPayload payload_;
};

// Copy and move may be combined; other bits are ignored, and 0 gives no permitted action.
Qt::DropActions AsActions(int32_t allowed) {
    Qt::DropActions actions;
    if ((allowed & kDropEffectCopy) != 0) {
        actions |= Qt::CopyAction;
    }
    if ((allowed & kDropEffectMove) != 0) {
        actions |= Qt::MoveAction;
    }
    return actions;
}

int32_t AsEffect(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return kDropEffectCopy;
        case Qt::MoveAction:
        // With TargetMoveAction the target has carried out the move itself; it is still reported
        // as a move.
        case Qt::TargetMoveAction:
            return kDropEffectMove;
        default:
            return kDropEffectNone;
    }
}

class QtDragRunner final : public DragRunner {
public:
    int32_t run(QWidget* source, const DragPayload& payload, int32_t allowed) override {
        // Neither object is deleted here: the drag owns its MIME data, and Qt disposes of the drag
        // once it is over.
        auto* drag = new QDrag(source);
        drag->setMimeData(new InProcessMimeData(payload));
        const Qt::DropAction action = drag->exec(AsActions(allowed), Qt::CopyAction);
        return AsEffect(action);
    }
};

DragRunner*& CurrentRunnerSlot() {
    static QtDragRunner qtRunner;
    static DragRunner* current = &qtRunner;
    return current;
}

}  // namespace

std::string PrivateDragMimeType(const std::string& format) {
    return "application/x-quorvex-private-" + format;
}

DragRunner& CurrentDragRunner() {
    return *CurrentRunnerSlot();
}

// The runner is not owned and must outlive this object; nested scopes must end in reverse order so
// that each restores the right one.
ScopedDragRunner::ScopedDragRunner(DragRunner& runner) : previous_(CurrentRunnerSlot()) {
    CurrentRunnerSlot() = &runner;
}

ScopedDragRunner::~ScopedDragRunner() {
    CurrentRunnerSlot() = previous_;
}

int32_t DoDrag(QWidget* source, DragPayload payload, int32_t allowed) {
    return CurrentDragRunner().run(source, payload, allowed);
}

// The window becomes the parent and so deletes this object with itself. It must not be null, as it
// is used at once.
DropTarget::DropTarget(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

DropTarget::~DropTarget() = default;

void DropTarget::AddFormat(const std::string& format) {
    formats_.push_back(format);
}

// The four drag events are consumed here, accepted or not, so the window's own drag handlers do
// not see them. All other events pass through.
bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != window_ || (type != QEvent::DragEnter && type != QEvent::DragMove &&
                               type != QEvent::Drop && type != QEvent::DragLeave)) {
        return QObject::eventFilter(watched, event);
    }
    // Must come before the cast below: a leave event is not a QDropEvent, whereas enter and move
    // events derive from it.
    if (type == QEvent::DragLeave) {
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const auto* own = dynamic_cast<const InProcessMimeData*>(drop->mimeData());
    const bool offered = own != nullptr && std::find(formats_.begin(), formats_.end(),
                                                     own->payload().format) != formats_.end();
    if (!offered) {
        lastEffect_ = kDropEffectNone;
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        return true;
    }
    const bool move = (drop->modifiers() & Qt::ShiftModifier) != 0;
    const int32_t effect = move ? kDropEffectMove : kDropEffectCopy;
    // Enter and move just announce the effect; the handler runs on the drop alone.
    if (type != QEvent::Drop) {
        lastEffect_ = effect;
        drop->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
        drop->accept();
        return true;
    }
    // The payload pointer leads into the event's MIME data, so a handler that needs the payload
    // later must copy it.
    DropInfo info{&own->payload(), drop->position().toPoint(), effect};
    if (handler_ && handler_(info)) {
        drop->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
        drop->accept();
    } else {
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
    }
    return true;
}

void ScriptedDragRunner::dropOn(QWidget* window, QPoint point, Qt::KeyboardModifiers keys) {
    targets_.push_back({window, point, keys});
}

// Uses up one queued target per drag and stops at the first event the window refuses. With move
// allowed, Shift among the keys and a DropTarget whose handler returns true, the result is
// kDropEffectMove.
int32_t ScriptedDragRunner::run(QWidget* /*source*/, const DragPayload& payload, int32_t allowed) {
    runs_.push_back(payload);
    if (targets_.empty()) {
        return kDropEffectNone;  // Escape: the drag was cancelled
    }
    const Target target = targets_.front();
    targets_.erase(targets_.begin());
    InProcessMimeData data(payload);
    const Qt::DropActions actions = AsActions(allowed);
    QDragEnterEvent enter(target.point, actions, &data, Qt::LeftButton, target.keys);
    // Starts out refused, so a window that does not react counts as declining; the move and drop
    // events below work the same way.
    enter.ignore();
    QCoreApplication::sendEvent(target.window, &enter);
    if (!enter.isAccepted()) {
        return kDropEffectNone;
    }
    QDragMoveEvent move(target.point, actions, &data, Qt::LeftButton, target.keys);
    move.ignore();
    QCoreApplication::sendEvent(target.window, &move);
    if (!move.isAccepted()) {
        // The window has already accepted the enter event, so it is told that the drag has left.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target.window, &leave);
        return kDropEffectNone;
    }
    // The button is released over the window.
    QDropEvent drop(QPointF(target.point), actions, &data, Qt::NoButton, target.keys);
    drop.ignore();
    QCoreApplication::sendEvent(target.window, &drop);
    return drop.isAccepted() ? AsEffect(drop.dropAction()) : kDropEffectNone;
}

}  // namespace platform::ui
