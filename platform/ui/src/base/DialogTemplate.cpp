#include "platform/ui/DialogTemplate.h"

#include <algorithm>

#include "platform/ui/MulDiv.h"

namespace platform::ui {

namespace {

int32_t g_userPoints = 0;
int32_t g_referencePoints = 0;

// Pixels at the design size to pixels at the user's font size.
int32_t AtFontSize(bool follows, int32_t pixels) {
    if (!follows || g_userPoints <= 0 || g_referencePoints <= 0)
        return pixels;
    return MulDiv(pixels, g_userPoints, g_referencePoints);
}

}  // namespace

void SetTemplateFontSize(int32_t points, int32_t referencePoints) {
    g_userPoints = points;
    g_referencePoints = referencePoints;
}

LogicalFont DialogTemplate::font() const {
    LogicalFont shown = LogicalFont::fromPoints(fontFace, fontPoints);
    // The height is negative (the character height); scaled as a size.
    shown.height = -std::max(1, AtFontSize(followsFontSize, -shown.height));
    return shown;
}

Size DialogTemplate::clientSize() const {
    const DialogBaseUnits units = baseUnits();
    return {AtFontSize(followsFontSize, DialogXToPixels(units, cx)),
            AtFontSize(followsFontSize, DialogYToPixels(units, cy))};
}

Rect DialogTemplate::itemRect(const DialogItem& item) const {
    return itemRect(item, baseUnits());
}

Rect DialogTemplate::itemRect(const DialogItem& item, const DialogBaseUnits& units) const {
    const Rect design = DialogItemToPixels(units, item.x, item.y, item.cx, item.cy);
    if (!followsFontSize)
        return design;
    // Position and size each scaled on their own, as they are converted, so an item's size does
    // not depend on where it stands.
    const int32_t left = AtFontSize(true, design.left);
    const int32_t top = AtFontSize(true, design.top);
    return {left, top, left + AtFontSize(true, design.width()),
            top + AtFontSize(true, design.height())};
}

const DialogItem* DialogTemplate::find(int32_t id) const {
    for (const DialogItem& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

}  // namespace platform::ui
