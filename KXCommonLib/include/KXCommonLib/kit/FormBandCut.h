#pragma once
// Taking a horizontal band out of a form's layout: what a confirmation does with the rows it
// hides. Everything below the band moves up by the band's height, a control that reaches into
// the band from above (the table whose rows were left out) loses the part inside it, a control
// wholly inside the band is hidden, and the form is that much shorter. Plain arithmetic on
// rectangles (client pixels), any thread; kit/FormBandCollapse.h applies it to a form.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <optional>

#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

struct FormBand {
    int32_t top = 0;
    int32_t height = 0;  // 0 or less: nothing is taken out
    int32_t bottom() const { return top + height; }
};

// Where a control's rectangle goes when the band is taken out; empty (std::nullopt) when the
// control lies wholly inside the band and is hidden. A control above the band keeps its place.
std::optional<platform::ui::Rect> CutFormBand(const platform::ui::Rect& control,
                                              const FormBand& band);

// A y position (a control's place in a colour entry) after the cut: moved up when it lies at or
// below the band's bottom, moved to the band's top when inside it, else unchanged.
int32_t CutFormBandY(int32_t y, const FormBand& band);

#pragma GCC visibility pop
