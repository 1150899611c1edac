// The chart screen's indicators on the chart window: the settings loaded at the first update,
// and the adders the rebuild calls for each kind of the shown list (price, volume with its
// moving averages, the price and exponential moving-average families, the Bollinger band and
// the indicators of the add table).

#include "KXBizManager/login/CLoginInfoManager.h"
#include "Scr3002/settings/JipyoAddPlan.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"

void Scr3002Form::AddIndicators(bool tradePrice, int32_t data) {
    for (int32_t kind : m_current.shown) {
        switch (kind) {
            case 0:
                break;  // the price pane is made first
            case 1:
                AddJipyoVol(tradePrice, data);
                break;
            case 2:
                AddMaFamily(0, m_nPriceSeries, 0);
                break;
            case 13:
                AddBb();
                break;
            case 73:
                AddMaFamily(2, m_nPriceSeries, 0);
                break;
            default:
                AddJipyo(kind);
                break;
        }
    }
}

const DJIPYOPROP* Scr3002Form::ItemOfKind(int32_t kind) const {
    for (const DJIPYOPROP& item : m_current.items) {
        if (item.m_nTag == kind)
            return &item;
    }
    return nullptr;
}

int32_t Scr3002Form::AddJipyo(int32_t kind) {
    const DJIPYOPROP* item = ItemOfKind(kind);
    const scr3002::JipyoAddPlan plan = scr3002::AddPlanOf(kind);
    if (item == nullptr || plan.call == scr3002::JipyoCall::None || m_nPriceSeries < 0)
        return -1;
    const int32_t pane = plan.pane == scr3002::JipyoPane::Main ? 0 : -1;
    const int32_t source =
        plan.source == scr3002::JipyoSource::Volume ? m_nVolumeSeries : m_nPriceSeries;
    if (plan.call == scr3002::JipyoCall::AddJipyoEx)
        return m_wndChart.AddJipyoEx(kind, plan.style, *item, m_nPriceSeries, m_nVolumeSeries, pane,
                                     1);
    return m_wndChart.AddJipyo(kind, plan.style, *item, source, pane, 1);
}

void Scr3002Form::AddMaFamily(int32_t family, int32_t source, int32_t pane) {
    // Family 0: price lines 1-6; 1: volume lines 7-12; 2: exponential lines 1-6.
    const scr3002::MaFamily& lines = family == 2 ? m_settings.ema : m_settings.ma;
    const int32_t first = family == 1 ? 6 : 0;
    for (int32_t i = first; i < first + 6; ++i) {
        if (lines.used[i] == 0)
            continue;
        DJIPYOPROP record = family == 2 ? m_current.data.m_EmaProp[i] : m_current.data.m_MaProp[i];
        const int32_t id = m_wndChart.AddJipyo(2, 1, record, source, pane, 1);
        if (id == -1)
            continue;
        record.m_Param.m_nValue[0] = lines.period[i];
        m_wndChart.SetDrawObjectProp(id, &record);
        ++m_nMaLinesAdded;
    }
}

void Scr3002Form::AddBb() {
    const DJIPYOPROP* item = ItemOfKind(13);
    if (item == nullptr)
        return;
    DJIPYOPROP band = *item;
    bool used = false;
    for (int32_t line = 1; line <= 3; ++line) {
        if (m_settings.bollingerUsed[line] == 0) {
            band.m_Param.m_nValue[line] = -1;
            band.m_Param.m_strName[line].clear();
            band.m_LineProps.m_Line[line].m_strName.clear();
        } else {
            used = true;
        }
        if (line + 3 < DLINEPROPS::kMaxLines) {
            band.m_LineProps.m_Line[line + 3].m_crLine = band.m_LineProps.m_Line[line].m_crLine;
            band.m_LineProps.m_Line[line + 3].m_nThickness =
                band.m_LineProps.m_Line[line].m_nThickness;
        }
    }
    if (used)
        m_wndChart.AddJipyo(13, 1, band, m_nPriceSeries, 0, 1);
}

void Scr3002Form::AddJipyoVol(bool tradePrice, int32_t data) {
    if (m_nVolumeSeries < 0)
        return;
    m_nVolumePane = m_wndChart.AddRegion(0, 1, 1);
    DALLPROP volume = m_current.data.m_VolumeProp;
    volume.m_BarProp.m_strName[0] = "出来高";
    m_wndChart.AddDrawObject(m_nVolumePane, m_nVolumeSeries, 3, 0, &volume, 0, 0, "");
    if (scr3002::VolumeAveragesAllowed(data, tradePrice) && ItemOfKind(71) != nullptr)
        AddMaFamily(1, m_nVolumeSeries, m_nVolumePane);
}
