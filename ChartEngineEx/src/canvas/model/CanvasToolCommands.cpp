// The drawing tools' command handler of the chart window: the menus' tool commands and the
// bottom bar's colour and line style for a selected tool arrive here. The drawing tools answer
// them; until a tool is selected or a tool command is known, nothing is handled.

#include "ChartEngineEx/canvas/CCanvasBase.h"

int32_t CCanvasBase::OnTrendCommand(int32_t /*command*/) {
    return 0;
}

int32_t CCanvasBase::ApplySelectedToolColor(COLORREF /*colour*/) {
    return 0;
}

int32_t CCanvasBase::ApplySelectedToolStyle(int32_t /*row*/) {
    return 0;
}

int32_t CCanvasBase::GetSelectedToolColor(COLORREF* /*colour*/) const {
    return 0;
}
