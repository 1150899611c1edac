#pragma once
// Colours of Color.h (0x00BBGGRR) as Qt takes them, opaque, and back.

#include <QColor>

#include "platform/ui/Color.h"

namespace platform::ui {

QColor QColorOf(ColorRef color);
ColorRef ColorRefOf(const QColor& color);

}  // namespace platform::ui
