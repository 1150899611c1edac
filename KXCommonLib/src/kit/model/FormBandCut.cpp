#include "KXCommonLib/kit/FormBandCut.h"

#include <algorithm>

std::optional<platform::ui::Rect> CutFormBand(const platform::ui::Rect& control,
                                              const FormBand& band) {
    if (band.height <= 0 || control.bottom <= band.top)
        return control;  // above the band (or no band)
    platform::ui::Rect moved = control;
    if (control.top >= band.bottom()) {
        moved.top -= band.height;
        moved.bottom -= band.height;
        return moved;
    }
    if (control.top >= band.top && control.bottom <= band.bottom())
        return std::nullopt;  // wholly inside
    // Reaches into the band: the part inside goes; what lies below it moves up.
    const int32_t overlap =
        std::min(control.bottom, band.bottom()) - std::max(control.top, band.top);
    if (control.top > band.top) {
        moved.top = band.top;
        moved.bottom = control.bottom - band.height;
    } else {
        moved.bottom = control.bottom - overlap;
    }
    return moved;
}

int32_t CutFormBandY(int32_t y, const FormBand& band) {
    if (band.height <= 0 || y < band.top)
        return y;
    if (y >= band.bottom())
        return y - band.height;
    return band.top;
}
