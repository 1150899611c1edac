#pragma once
// Drag and drop inside the program: a block of bytes under a private format name, carried from a
// source window to a drop target window of the same process, with a value that travels beside
// the bytes (a record that holds texts, which bytes cannot carry).
//
// Rules
// - A private format name ("CF_LONGARRAY") travels as the MIME type PrivateDragMimeType(name).
// - Only drops that started in this process are taken: the target accepts nothing whose data is
//   not the program's own drag data, so bytes from another program (or another instance of this
//   one) never reach a drop handler, whatever MIME type they carry.
// - The target answers a drag over it with Move when Shift is held and Copy otherwise, for data
//   that offers one of its formats, and with None otherwise. On a drop it hands the bytes of the
//   last of its formats (in the order they were added) that the data offers to its handler; the
//   handler's true accepts the drop with that effect, false refuses it (effect None).
// - Starting a drag goes through the current DragRunner: Qt's drag loop (QDrag) unless a test
//   put a ScriptedDragRunner in place, which delivers the drag to a window at a point with the
//   keys a person would hold, as real drag events, without a platform drag loop.
// UI thread only.

#include <QObject>
#include <QPoint>
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

inline constexpr int32_t kDropEffectNone = 0;
inline constexpr int32_t kDropEffectCopy = 1;
inline constexpr int32_t kDropEffectMove = 2;

// The MIME type that carries a private format.
std::string PrivateDragMimeType(const std::string& format);

// What one drag carries.
struct DragPayload {
    std::string format;  // the private format name
    std::string bytes;
    std::any value;  // travels by value beside the bytes; the target reads it with any_cast
};

// A drop as the target's handler receives it.
struct DropInfo {
    const DragPayload* payload = nullptr;
    QPoint point;        // in the target window's coordinates
    int32_t effect = 0;  // what the target answered: Copy or Move
};

class DragRunner {
public:
    virtual ~DragRunner() = default;
    // Runs the drag from source and returns the effect the drop target took (None when the
    // drag was cancelled or nothing took it). allowed is a mask of Copy and Move.
    virtual int32_t run(QWidget* source, const DragPayload& payload, int32_t allowed) = 0;
};

DragRunner& CurrentDragRunner();

class ScopedDragRunner {
public:
    explicit ScopedDragRunner(DragRunner& runner);
    ~ScopedDragRunner();
    ScopedDragRunner(const ScopedDragRunner&) = delete;
    ScopedDragRunner& operator=(const ScopedDragRunner&) = delete;

private:
    DragRunner* previous_;
};

// Starts a drag through the current runner; the effect the drop took.
int32_t DoDrag(QWidget* source, DragPayload payload, int32_t allowed);

// The drop side of a window: installed on the window, it answers drags over it and hands drops
// to its handler (see Rules).
class DropTarget : public QObject {
public:
    using Handler = std::function<bool(const DropInfo& drop)>;
    DropTarget(QWidget* window, Handler handler);
    ~DropTarget() override;

    void AddFormat(const std::string& format);
    // The answer to the last drag over the window.
    int32_t LastEffect() const { return lastEffect_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler handler_;
    std::vector<std::string> formats_;
    int32_t lastEffect_ = kDropEffectNone;
};

// A test's drag: each run delivers the drag to the window and point given by dropOn (enter, move
// and drop events with the keys held), or cancels it when none was given; the runs are recorded.
class ScriptedDragRunner final : public DragRunner {
public:
    // The next drag is dropped on window at point with these keys (Qt::ShiftModifier to move).
    void dropOn(QWidget* window, QPoint point, Qt::KeyboardModifiers keys = Qt::NoModifier);
    int32_t run(QWidget* source, const DragPayload& payload, int32_t allowed) override;
    const std::vector<DragPayload>& runs() const { return runs_; }

private:
    struct Target {
        QWidget* window = nullptr;
        QPoint point;
        Qt::KeyboardModifiers keys;
    };
    std::vector<Target> targets_;
    std::vector<DragPayload> runs_;
};

}  // namespace platform::ui
