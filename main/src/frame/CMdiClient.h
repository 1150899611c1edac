#pragma once
// The background of the main window's MDI client: a colour and, over it, a picture centred
// (display mode 0), stretched over the area (1) or tiled from the top left (any other mode).
// Without the user's own picture the program's logo background (Image/logo_back.bmp) is shown.
// A picture that does not load leaves the plain colour.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {
class DrawingContext;
class MdiClient;
}  // namespace platform::ui

class CMdiClient {
public:
    static constexpr int32_t kCentered = 0;
    static constexpr int32_t kStretched = 1;
    static constexpr const char* kDefaultPicture = "logo_back.bmp";

    // Draws the client's background from now on (and repaints it).
    void Attach(platform::ui::MdiClient* client);

    // Loads the picture: the user's file when ownPicture, else the logo background of the install
    // folder. False (and no picture) when it does not load.
    bool LoadBackground(const std::string& file, bool ownPicture);
    void SetBackColor(platform::ui::ColorRef color) { m_color = color; }
    void SetDisplayMode(int32_t mode) { m_nMode = mode; }
    bool HasPicture() const { return m_picture != nullptr; }
    void Repaint();

    // The colour, then the picture by the display mode, over area.
    void Paint(platform::ui::DrawingContext& dc, const platform::ui::Rect& area) const;

private:
    platform::ui::MdiClient* m_pClient = nullptr;
    std::shared_ptr<const platform::ui::Bitmap> m_picture;
    platform::ui::ColorRef m_color = platform::ui::Rgb(128, 128, 128);
    int32_t m_nMode = kCentered;
};
