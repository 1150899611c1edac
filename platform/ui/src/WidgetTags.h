#pragma once
// What the UI layer notes on a widget: its control id (WindowOps.h SetControlId) and the handle
// of its message window (Window.h MessageWindowBinding). Kept in one table by object address
// rather than as Qt dynamic properties: reading a dynamic property looks its name up among every
// property of the widget's classes first, and setting one sends the widget an event, which made
// the id and handle reads a large part of opening a dialog. An entry remembers its widget weakly,
// so an entry whose widget is gone counts as none, even when a new widget has the same address.
// UI thread only.

#include <QObject>
#include <cstdint>

#include "platform/core/MessageQueue.h"

namespace platform::ui::detail {

struct WidgetTag {
    int32_t controlId = 0;
    platform::WindowHandle handle = 0;
};

// The object's tag; null when it has none.
const WidgetTag* FindWidgetTag(const QObject* object);
// The object's tag, made empty when it has none.
WidgetTag& WidgetTagOf(const QObject* object);

}  // namespace platform::ui::detail
