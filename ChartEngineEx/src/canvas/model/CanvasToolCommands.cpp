// The drawing tools' command handler of the chart window: the menus' and the trend bar's tool
// commands, and the bottom bar's colour and line style for a selected tool.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/tools/TrendDialogs.h"

namespace {
// The selected tool's record, or null.
CTrendInfo* SelectedTool(CCanvasBase& canvas) {
    if (canvas.m_nSelTrend == 0 || canvas.m_posSelTrend == nullptr)
        return nullptr;
    CTrend* holder = canvas.m_nSelTrend == 1 ? static_cast<CTrend*>(canvas.m_pSelTrendRegion)
                                             : &canvas.CanvasTrend();
    return holder != nullptr && holder->HasTrend(canvas.m_posSelTrend) ? canvas.m_posSelTrend
                                                                       : nullptr;
}
}  // namespace

int32_t CCanvasBase::OnTrendCommand(int32_t command) {
    if (const int32_t kind = trendkind::KindFromCommand(command); kind > 0) {
        SetTrendMode(kind);
        m_nTrendCmdParam = 0;
        PostParent(chartmsg::kTrendModeEnded, 0, 0);
        return 1;
    }
    switch (command) {
        case 32785:  // "トレンドライン全削除"
            SetTrendMode(0);
            m_nTrendCmdParam = 0;
            RemoneAllTrend();
            return 1;
        case 32817:  // "選択 Trend Line 削除"
            if (SelectedTool(*this) != nullptr) {
                RemoveTrendObject(m_posSelTrend, m_pSelTrendRegion);
                m_bTrendUnsaved = 1;
                Invalidate();
            }
            return 1;
        case 32822:  // "選択 Trend Line 複写"
            CopySelectedTrend();
            return 1;
        case 32824:  // "Save Trend Line 管理"
            PostParent(chartmsg::kTrendHandle, 0, 0);
            return 1;
        case 32826:
            SendParent(chartmsg::kTrendShow, 0, 0);
            return 1;
        case 32779:  // "選択 Trend Line 設定"
            if (CTrendInfo* info = SelectedTool(*this)) {
                m_bTrendInfoDisp = RunTrendSettings(info, m_bTrendInfoDisp, &ChartTextFont(),
                                                    &ChartTextColour(), &m_crTrend, &m_nTrendWidth,
                                                    &m_nTrendStyle, &MainTimeDataCell());
                Invalidate();
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

int32_t CCanvasBase::ApplySelectedToolColor(COLORREF colour) {
    CTrendInfo* info = SelectedTool(*this);
    if (info == nullptr)
        return 0;
    info->attribute.colour = colour;
    m_crTrend = colour;
    return 1;
}

int32_t CCanvasBase::ApplySelectedToolStyle(int32_t row) {
    CTrendInfo* info = SelectedTool(*this);
    if (info == nullptr)
        return 0;
    // Rows 0-3 are solid lines of that width, 4-6 the dashed and dotted styles one pixel wide.
    if (row <= 3) {
        info->attribute.width = row < 1 ? 1 : row;
        info->attribute.penStyle = 0;
    } else {
        info->attribute.width = 1;
        info->attribute.penStyle = row - 3;
    }
    m_nTrendWidth = info->attribute.width;
    m_nTrendStyle = info->attribute.penStyle;
    return 1;
}

int32_t CCanvasBase::GetSelectedToolColor(COLORREF* colour) const {
    const CTrendInfo* info = SelectedTool(const_cast<CCanvasBase&>(*this));
    if (info == nullptr)
        return 0;
    if (colour != nullptr)
        *colour = info->attribute.colour;
    return 1;
}
