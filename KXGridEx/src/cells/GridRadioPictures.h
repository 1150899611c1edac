#pragma once
// The pictures of a radio-button cell's buttons, 12 x 12 pixels (the circle of
// RadioButtonBox): the desktop's themed radio button, drawn by the application's style, and the
// grid's own 3-D radio button for when no themed picture is to be had. Each state is made once
// per style and kept. UI thread only; needs the GUI application.

#include <memory>

#include "platform/ui/Bitmap.h"

namespace gridradio {

inline constexpr int kPictureSize = 12;

// The application style's radio-button indicator, enabled, selected or not.
std::shared_ptr<const platform::ui::Bitmap> ThemedPicture(bool selected);
// A sunken 3-D circle in the system's 3-D colours (shadow and dark shadow above and to the
// left, highlight and light below and to the right) around a window-coloured face, with a
// window-text dot when selected. Corners outside the circle are transparent.
std::shared_ptr<const platform::ui::Bitmap> ThreeDPicture(bool selected);

}  // namespace gridradio
