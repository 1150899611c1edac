// The chart window's side of dragging series (SeriesDrag.h): the drag of a pane's active series,
// the drop target it registers at creation, the drop message and the index-option dialog behind
// the chart dialogs' door.
#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/dialogs/VolumeDialogs.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/DialogKitChartDialogs.h"
#include "ChartEngineEx/tools/SeriesDrag.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DragDrop.h"

namespace {

// What the drop message's lParam points at: the drop point in client coordinates, the drag kind
// and a word the receiver does not read.
struct SeriesDropPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t kind = seriesdrag::kDragKindDrop;
    int32_t unused = 0;
};

int32_t RunSeriesDropIndexOption(DIndexOptionMembers& members) {
    chartpages::DIndexOption dialog;
    dialog.m_nIndexOption = members.m_nIndexOption;
    if (dialog.runModal() != platform::ui::kIdOkButton) {
        return chartdialogs::kIdCancel;
    }
    members.m_nIndexOption = dialog.m_nIndexOption;
    return chartdialogs::kIdOk;
}

const bool kSeriesDropIndexOptionRegistered = [] {
    DialogKitChartDialogs::Instance().Register<DIndexOptionMembers>(seriesdrag::kIndexOptionDialog,
                                                                    RunSeriesDropIndexOption);
    return true;
}();

}  // namespace

int32_t CCanvas::DoDND(CRegionCanvas* pane, int32_t paneIndex) {
    if (pane == nullptr || GetRegion(paneIndex) != pane) {
        return platform::ui::kDropEffectNone;
    }
    SeriesDropBlock block;
    if (MakeDragBlock(paneIndex, &block) != 0) {
        return platform::ui::kDropEffectNone;
    }
    platform::ui::DragPayload payload;
    payload.format = seriesdrag::kFormat;
    payload.bytes = SeriesDragBytes(block.words);
    payload.value = block.style;  // the style record travels by value
    m_nDragSourceRegion = paneIndex;
    const int32_t effect = platform::ui::DoDrag(
        this, std::move(payload), platform::ui::kDropEffectCopy | platform::ui::kDropEffectMove);
    FinishDrag(effect, paneIndex);
    return effect;
}

void CCanvas::RegisterSeriesDrop() {
    auto* target = new platform::ui::DropTarget(this, [this](const platform::ui::DropInfo& drop) {
        SeriesDropBlock block;
        const DALLPROP* style = std::any_cast<DALLPROP>(&drop.payload->value);
        if (style == nullptr || !SeriesDragWords(drop.payload->bytes, &block.words)) {
            return false;
        }
        block.style = *style;
        block.style.m_nReserved = style->m_nReserved;
        SeriesDropPoint point{drop.point.x(), drop.point.y()};
        const platform::MessageResult result = platform::MessageQueue::ui().send(
            handle(), chartmsg::kDropOccur,
            static_cast<platform::WParam>(reinterpret_cast<uintptr_t>(&block)),
            static_cast<platform::LParam>(reinterpret_cast<intptr_t>(&point)));
        return result != -1;
    });
    target->AddFormat(seriesdrag::kFormat);
}

platform::MessageResult CCanvas::OnDropMessage(platform::Message& message) {
    const auto* block = reinterpret_cast<const SeriesDropBlock*>(message.wParam);
    const auto* point = reinterpret_cast<const SeriesDropPoint*>(message.lParam);
    if (block == nullptr || point == nullptr) {
        return -1;
    }
    return OnDropOccur(*block, {point->x, point->y});
}
