/*
 * Drives drags from DoDrag through a scripted runner into a real DropTarget and checks the effect
 * that comes back at both ends. A test queues a step with dropOn, then calls DoDrag, which uses up
 * that step; with no step queued the drag is cancelled. The window's handler records what it
 * receives before it answers, so a refused drop still leaves a record. The last test bypasses the
 * runner and sends Qt events straight to the window, as a drag from outside would arrive.
 */
#include "platform/ui/DragDrop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <string>
#include <vector>

#include "kxtest/TestApp.h"

namespace {

using namespace platform::ui;

// A window that takes "CF_LONGARRAY" drops and records them.
struct DropWindow {
    DropWindow() {
        kxtest::TestApp();
        window.resize(200, 100);
        // The handler captures this, so the struct must stay where it was built for as long as the
        // window can receive drops.
        target = new DropTarget(&window, [this](const DropInfo& drop) {
            // std::any_cast throws if the value holds another type, so payloads sent here must
            // carry a std::string, as Payload() does.
            drops.push_back({drop.payload->bytes, drop.point, drop.effect,
                             std::any_cast<std::string>(drop.payload->value)});
            return accept;
        });
        target->AddFormat("CF_LONGARRAY");
        window.show();
        QApplication::processEvents();
    }
    struct Drop {
        std::string bytes;
        QPoint point;
        int32_t effect;
        std::string value;
    };
    QWidget window;
    DropTarget* target = nullptr;  // owned by the window
    std::vector<Drop> drops;
    bool accept = true;
};

DragPayload Payload(std::string format = "CF_LONGARRAY") {
    // The length is given because the bytes contain zeros; built from the bare literal, the string
    // would end after its first byte.
    return DragPayload{std::move(format), std::string("\x01\x00\x00\x00", 4),
                       std::any(std::string("style"))};
}

TEST(DragDropTest, DropWithinTheProgramCopiesOrMovesWithShift) {
    DropWindow target;
    QWidget source;
    ScriptedDragRunner drag;
    ScopedDragRunner scoped(drag);
    struct Case {
        Qt::KeyboardModifiers keys;
        int32_t effect;
    };
    // Both effects are allowed in each run, so the modifier key alone decides between copy and
    // move.
    const Case cases[] = {{Qt::NoModifier, kDropEffectCopy}, {Qt::ShiftModifier, kDropEffectMove}};
    for (const Case& c : cases) {
        drag.dropOn(&target.window, QPoint(40, 30), c.keys);
        EXPECT_EQ(DoDrag(&source, Payload(), kDropEffectCopy | kDropEffectMove), c.effect);
        ASSERT_FALSE(target.drops.empty());
        EXPECT_EQ(target.drops.back().effect, c.effect);
        EXPECT_EQ(target.drops.back().point, QPoint(40, 30));
        EXPECT_EQ(target.drops.back().bytes, std::string("\x01\x00\x00\x00", 4));
        EXPECT_EQ(target.drops.back().value, "style");  // the value travelled beside the bytes
        EXPECT_EQ(target.target->LastEffect(), c.effect);
    }
    EXPECT_EQ(drag.runs().size(), 2u);
}

TEST(DragDropTest, RefusedDropsGiveNoEffect) {
    DropWindow target;
    QWidget source;
    ScriptedDragRunner drag;
    ScopedDragRunner scoped(drag);
    // A format the window did not add: no drop cursor, no drop.
    drag.dropOn(&target.window, QPoint(10, 10));
    EXPECT_EQ(DoDrag(&source, Payload("CF_OTHER"), kDropEffectCopy), kDropEffectNone);
    EXPECT_EQ(target.target->LastEffect(), kDropEffectNone);
    // The handler refuses.
    target.accept = false;
    drag.dropOn(&target.window, QPoint(10, 10));
    EXPECT_EQ(DoDrag(&source, Payload(), kDropEffectCopy), kDropEffectNone);
    // No target given: the drag is cancelled.
    EXPECT_EQ(DoDrag(&source, Payload(), kDropEffectCopy), kDropEffectNone);
    // Only the drag refused by the handler got as far as being recorded; the wrong format and the
    // cancelled drag never reached it.
    EXPECT_EQ(target.drops.size(), 1u);
}

TEST(DragDropTest, DropFromAnotherProcessIsRefusedWhateverItsMimeType) {
    DropWindow target;
    // Another program's drag arrives as plain MIME data, here with our very MIME type.
    QMimeData foreign;
    foreign.setData(QString::fromStdString(PrivateDragMimeType("CF_LONGARRAY")),
                    QByteArray("\x01\x00\x00\x00", 4));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&target.window, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // The drop is sent even though the enter was refused, so the target has to turn it down by
    // itself and not rely on the earlier answer.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &foreign, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&target.window, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_TRUE(target.drops.empty());
}

}  // namespace
