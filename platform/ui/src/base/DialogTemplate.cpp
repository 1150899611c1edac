#include "platform/ui/DialogTemplate.h"

namespace platform::ui {

Size DialogTemplate::clientSize() const {
    const DialogBaseUnits units = baseUnits();
    return {DialogXToPixels(units, cx), DialogYToPixels(units, cy)};
}

Rect DialogTemplate::itemRect(const DialogItem& item) const {
    return DialogItemToPixels(baseUnits(), item.x, item.y, item.cx, item.cy);
}

const DialogItem* DialogTemplate::find(int32_t id) const {
    for (const DialogItem& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

}  // namespace platform::ui
