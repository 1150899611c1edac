// The reserve copies of the chart screen's settings: the values the settings dialogs offer as
// defaults ("初期値"). They are taken from the loaded settings after the start-up load and change
// only when they are taken again; loading a named technical set leaves them as they were.
//
// Qt-free; the form keeps one.
#pragma once

#include <array>
#include <cstdint>

#include "Scr3002/settings/ChartSettings.h"

namespace scr3002 {

struct ReserveChartSettings {
    MaFamily ma;   // the twelve price and volume moving-average lines
    MaFamily ema;  // the exponential moving-average lines
    std::array<DJIPYOPROP, kIndicatorCount> jipyo;
    std::array<int32_t, 4> bollingerUsed = {1, 1, 1, 1};
    int32_t chartStyle = 1;
    DATASTRUCTURE data;
    DORDERLINEPROP order;
    DCONTRACTLINEPROP contract;
};

// The reserve copies of the loaded settings: both moving-average families, the 44 indicator
// records, the Bollinger band line flags, the chart style, the chart settings record and the
// order-line and position-line records.
ReserveChartSettings SetDefaultProp(const ChartSettings& loaded);

}  // namespace scr3002
