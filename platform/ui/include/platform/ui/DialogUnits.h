#pragma once
// Dialog units: the coordinates of dialog templates. A horizontal unit is a quarter of the dialog
// font's base width, a vertical unit an eighth of its base height.
//
// The base units come from a fixed (face, point size) table, never from the metrics of the font
// that draws the dialog on this machine: the substitute families are larger than the faces the
// templates were designed with (IPAPGothic at 6 pt measures 5 x 9 where MS UI Gothic measures
// 4 x 8), and converting with them would make every form 12-25 % larger than the grids inside it,
// whose sizes are given in pixels.
//
// Where the table values come from: the Windows design's dialog manager takes, for the template's
// font at 96 dpi, x = (advance width of "A".."Z" + "a".."z" / 26 + 1) / 2 and y = the font's cell
// height (ascent + descent). The values below apply that rule to the metrics of the original
// faces at these sizes:
//   - MS UI Gothic (and ＭＳ Ｐゴシック, whose Latin letters are the same): ascent + descent equals
//     the em, so y = PointsToPixels(points); its letters average a little under half an em, so
//     x = (y + 1) / 2. 6 pt -> 8 px em -> 4 x 8; 8 pt -> 11 px -> 6 x 11; 9 pt -> 12 px -> 6 x 12.
//   - MS Shell Dlg resolves to MS UI Gothic on the Japanese desktop the system was designed for:
//     8 pt -> 6 x 11.
//   - MS Sans Serif 8 pt and Tahoma 8 pt: the long-standing 6 x 13 of Western dialogs.
// A (face, size) the table lacks takes the MS UI Gothic rule above.

#include <cstdint>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace platform::ui {

struct DialogBaseUnits {
    int32_t x = 0;  // pixels per 4 horizontal dialog units
    int32_t y = 0;  // pixels per 8 vertical dialog units
    friend constexpr bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

// Base units of a dialog font; face names compare as in FaceSubstitution.h.
DialogBaseUnits BaseUnitsFor(std::string_view face, int32_t points);

// Horizontal and vertical dialog units to pixels, each with rounding multiply-divide.
int32_t DialogXToPixels(const DialogBaseUnits& units, int32_t x);
int32_t DialogYToPixels(const DialogBaseUnits& units, int32_t y);

// A template item (x, y, width, height in dialog units) to pixels the way dialog creation does it:
// position and size are converted separately, so an item's pixel width does not depend on where
// it stands.
Rect DialogItemToPixels(const DialogBaseUnits& units, int32_t x, int32_t y, int32_t cx, int32_t cy);

// A rectangle in dialog units to pixels edge by edge (each of left, top, right, bottom converted
// on its own).
Rect DialogRectToPixels(const DialogBaseUnits& units, const Rect& dialogRect);

}  // namespace platform::ui
