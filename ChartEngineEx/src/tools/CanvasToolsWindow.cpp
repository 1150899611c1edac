// The chart window's side of the drawing tools: the trend bar at its right edge, the symbol
// picker that opens while the symbol tool is the mode, and the symbol pictures every tool
// holder draws with.

#include <algorithm>
#include <memory>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/tools/CChartTrendBar.h"
#include "ChartEngineEx/tools/TrendPictures.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Bitmap.h"

void CCanvas::CreateTrendBar() {
    // The symbol pictures, shared by every chart window: read by the first one.
    static std::shared_ptr<const platform::ui::Bitmap> glyphs;
    static std::shared_ptr<const platform::ui::Bitmap> masks;
    if (!glyphs || !masks) {
        const std::string folder = platform::GetAppPath() + "/Image/chart/";
        glyphs = platform::ui::Bitmap::load(folder + "symbol5080.png");
        masks = platform::ui::Bitmap::load(folder + "symbol5079.png");
        SetTrendSymbolPictures(glyphs.get(), masks.get());
    }
    if (m_bTrendBarNeed == 0 || m_pChartTrendBar) {
        return;
    }
    m_pChartTrendBar = std::make_unique<CChartTrendBar>();
    m_pChartTrendBar->Create(this);
    m_bTrendBarCreated = 1;
    PlaceTrendBar();
    m_pChartTrendBar->show();
}

void CCanvas::PlaceTrendBar() {
    if (!m_pChartTrendBar) {
        return;
    }
    // Where the layout put it: left of the data window, above the data list and the bottom bar.
    // Before the first layout, along the right edge above the bottom bar.
    platform::ui::Rect r = m_rcTrendBar;
    if (r.isEmpty()) {
        r = {width() - CChartTrendBar::kWidth, 0, width(),
             std::max(0, height() - BottomBarHeight())};
    }
    const QRect geometry(r.left, r.top, r.width(), r.height());
    if (m_pChartTrendBar->geometry() != geometry) {
        m_pChartTrendBar->setGeometry(geometry);
        m_pChartTrendBar->SetSize();
    }
}

int32_t CCanvas::TrendBarWidth() const {
    return m_pChartTrendBar ? CChartTrendBar::kWidth : 0;
}

void CCanvas::OpenSymbolPicker() {
    if (m_pTrendPattern != nullptr) {
        return;
    }
    m_pTrendPattern = new CTrendPattern(this, handle());
    m_pTrendPattern->ShowAtOwner();
}

void CCanvas::CloseSymbolPicker() {
    delete m_pTrendPattern;  // posts WM_USER+41 with -1
    m_pTrendPattern = nullptr;
}
