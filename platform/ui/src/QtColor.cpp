/*
 * Converts between ColorRef and QColor channel by channel; alpha is dropped one way and opaque the
 * other.
 */
#include "platform/ui/QtColor.h"

namespace platform::ui {

QColor QColorOf(ColorRef color) {
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

ColorRef ColorRefOf(const QColor& color) {
    return Rgb(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
               static_cast<uint8_t>(color.blue()));
}

}  // namespace platform::ui
