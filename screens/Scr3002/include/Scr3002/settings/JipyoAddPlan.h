// How the chart screen puts one indicator kind on the chart window: which adder, drawing style,
// source series and pane. The price series is the chart's series 0 and the main pane its pane 0;
// a new pane is opened below the others. Kinds without a row are not added.
//
// Qt-free; no state.
#pragma once

#include <cstdint>

namespace scr3002 {

enum class JipyoCall {
    None,        // not added
    AddJipyo,    // one source series
    AddJipyoEx,  // the price series and the volume series
};

enum class JipyoSource { Price, Volume };
enum class JipyoPane { Main, New };

struct JipyoAddPlan {
    JipyoCall call = JipyoCall::None;
    int32_t style = 0;
    JipyoSource source = JipyoSource::Price;
    JipyoPane pane = JipyoPane::New;
};

// The row of a kind.
JipyoAddPlan AddPlanOf(int32_t kind);

// Volume moving averages exist only on trade-price charts other than tick charts (bid charts
// carry no volume).
bool VolumeAveragesAllowed(int32_t data, bool tradePrice);

}  // namespace scr3002
