// The reserve copies taken from the loaded settings.

#include "Scr3002/settings/ChartReserve.h"

namespace scr3002 {

ReserveChartSettings SetDefaultProp(const ChartSettings& loaded) {
    ReserveChartSettings reserve;
    reserve.ma = loaded.ma;
    reserve.ema = loaded.ema;
    reserve.jipyo = loaded.jipyo;
    reserve.bollingerUsed = loaded.bollingerUsed;
    reserve.chartStyle = loaded.chartStyle;
    reserve.data = loaded.data;
    reserve.order = loaded.order;
    reserve.contract = loaded.contract;
    return reserve;
}

}  // namespace scr3002
