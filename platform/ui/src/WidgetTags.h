#pragma once
// What the UI layer notes on a widget: its control id (WindowOps.h SetControlId), the handle of
// its message window (Window.h MessageWindowBinding), the placement its frame keeps for a
// child window (WindowOps.h SetWindowPlacement) and a combo box's dropped-down height
// (TemplateDialog.h SetDroppedHeight). Kept in one table by object address rather than
// as Qt dynamic properties: reading a dynamic property looks its name up among every property of
// the widget's classes first, and setting one sends the widget an event, which made the id and
// handle reads a large part of opening a dialog, and the placement reads (a screen's frame asks
// whether it is minimised whenever it lays out its caption buttons) a large part of opening a
// screen. An entry remembers its widget weakly, so an entry whose widget is gone counts as none,
// even when a new widget has the same address. UI thread only.

#include <QObject>
#include <cstdint>
#include <optional>

#include "platform/core/MessageQueue.h"
#include "platform/ui/Geometry.h"

namespace platform::ui::detail {

struct WidgetTag {
    int32_t controlId = 0;
    platform::WindowHandle handle = 0;
    // A child window's show state as WindowOps.h's ShowState (0: none set) and its normal
    // rectangle in its parent (none: none set).
    int32_t showState = 0;
    std::optional<Rect> normalRect;
    // A combo box's dropped-down height in pixels (0: none given).
    int32_t droppedHeight = 0;
};

// The object's tag; null when it has none.
const WidgetTag* FindWidgetTag(const QObject* object);
// The object's tag, made empty when it has none.
WidgetTag& WidgetTagOf(const QObject* object);

}  // namespace platform::ui::detail
