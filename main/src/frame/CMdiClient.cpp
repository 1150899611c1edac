/*
 * Paints the MDI client's background from a stored colour, picture and mode. Setters only store
 * values; Repaint asks the client to draw, which calls Paint through the painter set by Attach.
 */
#include "frame/CMdiClient.h"

#include "platform/core/AppPath.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/MdiClient.h"

// The painter holds this object's pointer, so it must be removed before the object goes, as
// ~CMainFrame does.
void CMdiClient::Attach(platform::ui::MdiClient* client) {
    m_pClient = client;
    if (client != nullptr)
        client->setBackgroundPainter(
            [this](platform::ui::DrawingContext& dc) { Paint(dc, m_pClient->area()); });
}

bool CMdiClient::LoadBackground(const std::string& file, bool ownPicture) {
    m_picture.reset();
    const std::string path =
        ownPicture
            ? file
            : platform::JoinPath(platform::GetAppPath(), platform::kImageFolder, kDefaultPicture);
    if (!path.empty())
        m_picture = platform::ui::Bitmap::load(path);
    return m_picture != nullptr;
}

void CMdiClient::Repaint() {
    if (m_pClient != nullptr)
        m_pClient->update();
}

void CMdiClient::Paint(platform::ui::DrawingContext& dc, const platform::ui::Rect& area) const {
    dc.fillRect(area, m_color);
    if (!m_picture)
        return;
    const platform::ui::Size size = m_picture->size();
    // A size of 0 would keep the tiling loops below from ever advancing.
    if (size.cx <= 0 || size.cy <= 0)
        return;
    if (m_nMode == kCentered) {
        // A larger picture overhangs evenly: 1000 wide in an area of 800 starts at left - 100.
        dc.drawBitmapAt(m_picture.get(), {area.left + (area.width() - size.cx) / 2,
                                          area.top + (area.height() - size.cy) / 2});
    } else if (m_nMode == kStretched) {
        dc.drawBitmap(m_picture.get(), area);
    } else {
        for (int32_t y = area.top; y < area.bottom; y += size.cy) {
            for (int32_t x = area.left; x < area.right; x += size.cx)
                dc.drawBitmapAt(m_picture.get(), {x, y});
        }
    }
}
