// The chart window's side of the marks, the current-price band and the menus: the right click,
// the menus shown in the chart's owner-drawn look, the mark tips, the drag's price tip, the
// immediate band redraw, the colour and line-style pop-ups of the bottom bar and the outside
// magnifier.

#include <QContextMenuEvent>
#include <QImage>
#include <filesystem>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/controls/Menu2XP.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "platform/core/AppPath.h"
#include "platform/core/ProgramStart.h"
#include "platform/ui/Bitmap.h"

using platform::ui::Point;
using platform::ui::Rect;

void CCanvas::LoadMarkIcons() {
    // Loaded once; an install without the strips is looked at again by the next window.
    static bool loaded = false;
    if (loaded) {
        return;
    }
    const std::string folder = platform::GetAppPath() + "/Image/chart/";
    const auto strip = [&](int32_t id) {
        return QImage(QString::fromStdString(folder + "mark" + std::to_string(id) + ".png"));
    };
    const QImage orders = strip(8012);
    const QImage extras = strip(8022);
    const QImage profits = strip(8026);
    loaded = !orders.isNull() || !extras.isNull() || !profits.isNull();
    std::vector<std::shared_ptr<const platform::ui::Bitmap>> icons(panemarks::kIconCount);
    const auto cut = [](const QImage& image, int32_t cell, int32_t columns, int32_t cellWidth,
                        int32_t width) -> std::shared_ptr<const platform::ui::Bitmap> {
        if (image.isNull()) {
            return nullptr;
        }
        const int32_t x = cell % columns * cellWidth;
        const int32_t y = cell / columns * panemarks::kIconHeight;
        return platform::ui::Bitmap::fromImage(image.copy(x, y, width, panemarks::kIconHeight));
    };
    for (int32_t i = 0; i < panemarks::kIconCount; ++i) {
        if (i < 8) {
            icons[i] = cut(orders, i, 4, 32, panemarks::IconWidth(i));
        } else if (i < 16) {
            icons[i] = cut(extras, i - 8, 4, 16, 16);
        } else {
            icons[i] = cut(profits, i - 16, 5, 16, 16);
        }
    }
    panemarks::SetMarkIcons(std::move(icons));
}

void CCanvas::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint global = event->globalPos();
    OnContextMenu({event->pos().x(), event->pos().y()}, {global.x(), global.y()});
    event->accept();
}

int32_t CCanvas::TrackChartMenu(platform::ui::MenuModel& menu, Point screen) {
    // The menu takes the chart's look: dark items on a dark chart.
    Menu2XP_SetGround(this, m_crBack);
    const int32_t id = Menu2XP_TrackPopupMenu(menu, screen.x, screen.y, this, 0);
    if (id != 0) {
        OnCommand(id);
    }
    return id;
}

void CCanvas::ShowMarkTip(Point pt, const std::string& text, bool summary,
                          const DLINEGROUP& style) {
    const platform::ui::LogicalFont font = chartmarks::StyleFont(style);
    if (summary) {
        m_ToolTip.ShowPositionSummaryTip(pt.x, pt.y, text, 2, style.m_crLabelText,
                                         style.m_crLabelBack, font);
    } else {
        m_ToolTip.ShowPositionTip(pt.x, pt.y, text, 2, style.m_crLabelText, style.m_crLabelBack,
                                  font);
    }
}

void CCanvas::ShowMarkLabel(const Rect& rc, const std::string& text) {
    m_ToolTip.ShowToolTip(rc, text, 20, 0);
}

bool CCanvas::MarkTipVisible() const {
    return m_ToolTip.isVisible();
}

void CCanvas::HideMarkTip() {
    m_ToolTip.hide();
}

void CCanvas::ShowDragTip(Point pt, const std::string& text, const DLINEGROUP& style) {
    m_InfoToolTip.ReplacePositionTip(pt.x, pt.y, text, 1, style.m_crLabelText, style.m_crLabelBack,
                                     chartmarks::StyleFont(style));
}

void CCanvas::HideDragTip() {
    if (m_InfoToolTip.isVisible()) {
        m_InfoToolTip.hide();
    }
}

void CCanvas::CaptureMouse(bool /*on*/) {
    // Qt keeps the pointer with the window from the press to the release by itself.
}

void CCanvas::RedrawCurrentPriceBand() {
    if (!m_pFront || m_nDrawFlag == 0) {
        return;
    }
    DrawCurrentPricePart(m_pFront->dc(), m_crBack, kFrame);
    m_pFront->flush(CurrentPriceBandRect(kFrame));
}

namespace {

// The bottom bar's button of a command as a widget, or null.
QWidget* BarButton(CChartBtmBar& bar, int32_t id) {
    return dynamic_cast<QWidget*>(bar.GetCtrl(id));
}

}  // namespace

int32_t CCanvas::BarButtonClickState(int32_t id) const {
    // 1 when the button part (not the arrow) of the split button was clicked last.
    const auto* button = dynamic_cast<const CChartMsButton*>(m_ChartBtmBar.GetCtrl(id));
    return button != nullptr ? button->ClickedPart() : 0;
}

void CCanvas::OpenColourPopup() {
    QWidget* button = BarButton(m_ChartBtmBar, 2006);
    const QRect r = button != nullptr ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size())
                                      : QRect(mapToGlobal(QPoint(0, 0)), size());
    CColourPopup::Open(r.x() + r.width() - 148, r.y() - 118, 0, m_ChartBtmBar.handle(), 10,
                       "More...");
}

void CCanvas::OpenLineStylePopup() {
    QWidget* button = BarButton(m_ChartBtmBar, 2005);
    const QRect r = button != nullptr ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size())
                                      : QRect(mapToGlobal(QPoint(0, 0)), size());
    CLineStyleWnd::Create(r.x() + r.width(), r.y() + 3, m_ChartBtmBar.handle());
}

void CCanvas::StartMagnifier() {
    // The magnifier is not among the delivered files: it starts only where it is installed.
    const std::string program = platform::GetAppPath() + "/Lensora";
    std::error_code error;
    if (!std::filesystem::is_regular_file(program, error)) {
        return;
    }
    platform::StartDetachedProgram(program, {}, GetRunTimePath());
}
