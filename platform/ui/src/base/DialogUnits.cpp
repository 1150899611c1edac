/*
 * Converts dialog units to pixels. BaseUnitsFor picks the base units for a font, from a table of
 * known faces or by estimate, and the other functions scale coordinates with them: x counts in
 * quarters of the horizontal unit, y in eighths of the vertical one.
 */
#include "platform/ui/DialogUnits.h"

#include <array>

#include "platform/ui/FaceSubstitution.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/MulDiv.h"

namespace platform::ui {

namespace {

struct BaseUnitsEntry {
    std::string_view face;
    int32_t points;
    DialogBaseUnits units;
};

// See the header for where each value comes from.
constexpr std::array kBaseUnits{
    BaseUnitsEntry{"MS UI Gothic", 6, {4, 8}},  BaseUnitsEntry{"MS UI Gothic", 8, {6, 11}},
    BaseUnitsEntry{"MS UI Gothic", 9, {6, 12}}, BaseUnitsEntry{"ＭＳ Ｐゴシック", 9, {6, 12}},
    BaseUnitsEntry{"MS Shell Dlg", 8, {6, 11}}, BaseUnitsEntry{"MS Sans Serif", 8, {6, 13}},
    BaseUnitsEntry{"Tahoma", 8, {6, 13}},
};

}  // namespace

DialogBaseUnits BaseUnitsFor(std::string_view face, int32_t points) {
    for (const BaseUnitsEntry& entry : kBaseUnits) {
        if (entry.points == points && SameFaceName(entry.face, face)) {
            return entry.units;
        }
    }
    // A font outside the table is taken as one em high and half an em wide, rounded up: an em of
    // 15 pixels gives {8, 15}.
    const int32_t em = PointsToPixels(points);
    return {(em + 1) / 2, em};
}

int32_t DialogXToPixels(const DialogBaseUnits& units, int32_t x) {
    // With a horizontal unit of 6, x = 40 becomes 40 * 6 / 4 = 60 pixels.
    return MulDiv(x, units.x, 4);
}

int32_t DialogYToPixels(const DialogBaseUnits& units, int32_t y) {
    return MulDiv(y, units.y, 8);
}

Rect DialogItemToPixels(const DialogBaseUnits& units, int32_t x, int32_t y, int32_t cx,
                        int32_t cy) {
    return Rect::fromPointSize({DialogXToPixels(units, x), DialogYToPixels(units, y)},
                               {DialogXToPixels(units, cx), DialogYToPixels(units, cy)});
}

// Scales the four edges, not position and size, so rectangles sharing an edge still share it in
// pixels.
Rect DialogRectToPixels(const DialogBaseUnits& units, const Rect& r) {
    return {DialogXToPixels(units, r.left), DialogYToPixels(units, r.top),
            DialogXToPixels(units, r.right), DialogYToPixels(units, r.bottom)};
}

}  // namespace platform::ui
