// The chart screen's indicators on the chart window: the settings loaded at the first update,
// the adders the rebuild calls for each kind of the shown list (price, volume with its moving
// averages, the price and exponential moving-average families, the Bollinger band and the
// indicators of the add table), and the technical settings dialog's opening and the moves of
// settings between the screen's records and the dialog's pages.

#include <QComboBox>
#include <cstdio>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "Scr3002/settings/JipyoAddPlan.h"
#include "Scr3002/settings/TecSetup.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "settings/CTecSetupDlg.h"

// Adds the indicators in the order of m_current.shown. The price kind and period code matter only
// to the volume pane; the other adders work from the series indexes in m_pCodeIndexInfo, which
// must be set before this runs.
void Scr3002Form::AddIndicators(bool tradePrice, int32_t data) {
    for (int32_t kind : m_current.shown) {
        switch (kind) {
            case 0:
                break;  // the price pane is made first
            case 1:
                AddJipyoVol(tradePrice, data);
                break;
            case 2:
                AddMaFamily(0, m_pCodeIndexInfo->m_nDataIndex, 0);
                break;
            case 13:
                AddBb();
                break;
            case 73:
                AddMaFamily(2, m_pCodeIndexInfo->m_nDataIndex, 0);
                break;
            default:
                // Kinds without a case of their own go through the add table. AddJipyo returns -1
                // for those it cannot add, and the loop simply goes on.
                AddJipyo(kind);
                break;
        }
    }
}

// Returns the first record with this tag, or null when there is none. The pointer leads into
// m_current.items itself, so it must not be kept across a change of that list.
const DJIPYOPROP* Scr3002Form::ItemOfKind(int32_t kind) const {
    for (const DJIPYOPROP& item : m_current.items) {
        if (item.m_nTag == kind)
            return &item;
    }
    return nullptr;
}

// Returns the chart's id for the new indicator. The result is -1, with nothing drawn, when the
// kind has no record or no add plan, or when the price series has no index yet.
int32_t Scr3002Form::AddJipyo(int32_t kind) {
    const DJIPYOPROP* item = ItemOfKind(kind);
    const scr3002::JipyoAddPlan plan = scr3002::AddPlanOf(kind);
    if (item == nullptr || plan.call == scr3002::JipyoCall::None ||
        m_pCodeIndexInfo->m_nDataIndex < 0)
        return -1;
    // Plans for the main pane draw over the price in pane 0; the others pass -1 in place of a pane
    // number.
    const int32_t pane = plan.pane == scr3002::JipyoPane::Main ? 0 : -1;
    const int32_t source = plan.source == scr3002::JipyoSource::Volume
                               ? m_pCodeIndexInfo->m_nVolumeIndex
                               : m_pCodeIndexInfo->m_nDataIndex;
    // The Ex call takes both the price and the volume series, while the plain call takes only the
    // one the plan selected.
    const int32_t id =
        plan.call == scr3002::JipyoCall::AddJipyoEx
            ? m_wndChart.AddJipyoEx(kind, plan.style, *item, m_pCodeIndexInfo->m_nDataIndex,
                                    m_pCodeIndexInfo->m_nVolumeIndex, pane, 1)
            : m_wndChart.AddJipyo(kind, plan.style, *item, source, pane, 1);
    // The parabolic SAR draws its stops as dots and the MACD oscillator as stems from zero.
    if (id >= 0 && kind == 14)
        m_wndChart.SetDotOpt(id, 1);
    if (id >= 0 && kind == 25)
        m_wndChart.SetOscillationOpt(id, 1);
    return id;
}

// Adds the switched-on lines of one family to the given pane, reading from the source series. The
// caller chooses both, so the same code serves the price pane and the volume pane.
void Scr3002Form::AddMaFamily(int32_t family, int32_t source, int32_t pane) {
    // Family 0: price lines 1-6; 1: volume lines 7-12; 2: exponential lines 1-6.
    const scr3002::MaFamily& lines = family == 2 ? m_settings.ema : m_settings.ma;
    // Price and volume averages share one set of twelve slots: 0 to 5 for price, 6 to 11 for
    // volume. The exponential lines have their own set, which starts at 0.
    const int32_t first = family == 1 ? 6 : 0;
    for (int32_t i = first; i < first + 6; ++i) {
        if (lines.used[i] == 0)
            continue;
        // This is a copy, so the period set on it below does not change the stored record.
        DJIPYOPROP record = family == 2 ? m_current.data.m_EmaProp[i] : m_current.data.m_MaProp[i];
        const int32_t id = m_wndChart.AddJipyo(2, 1, record, source, pane, 1);
        if (id == -1)
            continue;
        // The period in the settings wins over the one in the record. It is handed to the line
        // just added, under the id the chart returned.
        record.m_Param.m_nValue[0] = lines.period[i];
        m_wndChart.SetDrawObjectProp(id, &record);
        // Counts only lines the chart accepted; switched-off and refused lines have already been
        // skipped.
        ++m_nMaLinesAdded;
    }
}

void Scr3002Form::AddBb() {
    const DJIPYOPROP* item = ItemOfKind(13);
    if (item == nullptr)
        return;
    // Working on a copy keeps the values and names of switched-off lines in m_current, so they are
    // still there when a line is switched on again.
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
        m_wndChart.AddJipyo(13, 1, band, m_pCodeIndexInfo->m_nDataIndex, 0, 1);
}

// Without a volume series no pane is made, so the volume averages are left out too.
void Scr3002Form::AddJipyoVol(bool tradePrice, int32_t data) {
    if (m_pCodeIndexInfo->m_nVolumeIndex < 0)
        return;
    // The pane comes first because the bars and the averages both need its number. TecDialogKind
    // later uses the same number to recognise an average drawn in this pane.
    m_pCodeIndexInfo->m_nVolumeRegion = m_wndChart.AddRegion(0, 1, 1);
    DALLPROP volume = m_current.data.m_VolumeProp;
    volume.m_BarProp.m_strName[0] = "出来高";
    m_wndChart.AddDrawObject(m_pCodeIndexInfo->m_nVolumeRegion, m_pCodeIndexInfo->m_nVolumeIndex, 3,
                             0, &volume, 0, 0, "");
    // The averages need a period and price kind that allow them, and a record of kind 71 among the
    // current items. Which lines appear is then decided by their own switches.
    if (scr3002::VolumeAveragesAllowed(data, tradePrice) && ItemOfKind(71) != nullptr)
        AddMaFamily(1, m_pCodeIndexInfo->m_nVolumeIndex, m_pCodeIndexInfo->m_nVolumeRegion);
}

// --- the technical settings dialog ---

namespace {

// The rows the pages show of a moving-average family: its lines 1 to 5.
constexpr int32_t kFamilyRows = chartpages::jipyo_general::kRows;

// The period is padded to three places so that labels line up: 5 gives "  5 MA", 25 gives " 25 MA"
// and 200 gives "200 MA".
std::string MaLabel(int32_t period, const char* name) {
    char label[32];
    std::snprintf(label, sizeof label, "%3d %s", period, name);
    return label;
}

}  // namespace

QWidget* Scr3002Form::TecButton() const {
    return m_pTecButton;
}

std::string Scr3002Form::GetJipyoName(int32_t kind) const {
    return scr3002::GetJipyoName(m_settings, kind);
}

// The chart reports the same kind for an average in the price pane and in the volume pane, so only
// the active pane tells them apart. The null test matters: with neither an active pane nor a
// volume pane, the two pointers would compare equal.
int32_t Scr3002Form::TecDialogKind() {
    int32_t kind = m_wndChart.GetFocusedJipyo();
    // An average in the volume pane belongs to the volume chart's settings.
    if (kind == chartpages::jipyo_kind::kMovingAverage && m_pCodeIndexInfo->m_nVolumeRegion >= 0 &&
        m_wndChart.GetActiveRegion() != nullptr &&
        m_wndChart.GetActiveRegion() == m_wndChart.GetRegion(m_pCodeIndexInfo->m_nVolumeRegion))
        kind = chartpages::jipyo_kind::kVolume;
    return kind;
}

// The starting kind is set before the dialog runs, so that it can open on the indicator in focus.
// The chart is rebuilt here only after OK; applying while the dialog stays open goes through
// OnTecDlgApply.
void Scr3002Form::OnBnClickedButtonTec() {
    CTecSetupDlg dialog(this);
    dialog.m_nCurrentKind = TecDialogKind();
    if (dialog.DoModal() == platform::ui::kIdOkButton)
        SetChartData(m_nData, true);
}

void Scr3002Form::OnTecDlgApply() {
    SetChartData(m_nData, true);
}

// Fills the general page and its style part for one kind. The two average families and the volume
// chart gather several line records into rows and return early; the remaining kinds copy a single
// record.
void Scr3002Form::SetProperty(chartpages::DJipyoGeneral& general, chartpages::DJipyoGeneralAtt& att,
                              int32_t kind) {
    namespace jk = chartpages::jipyo_kind;
    // Kind -1 stands for no indicator: the style part gets no lines and the rest of both pages is
    // left untouched.
    if (kind == -1) {
        att.m_JipyoProp.m_LineProps.m_nLineCnt = 0;
        return;
    }
    general.m_nJipyoKind = kind;
    att.m_nJipyoKind = kind;
    att.m_nOscFlag = kind == jk::kMacdOscillator ? 1 : 0;
    if (kind == jk::kMovingAverage) {
        SetPropertyMA(general, att, true);
        return;
    }
    if (kind == jk::kVolume) {
        SetPropertyMA(general, att, false);
        return;
    }
    if (kind == jk::kExpMovingAverage) {
        SetPropertyEMA(general, att);
        return;
    }
    // There is no return here: the band needs its line switches and also its record, which is
    // copied below as for the other single-record kinds.
    if (kind == jk::kBollinger) {
        general.m_bMA = general.m_bVMA = false;
        att.m_bMA = att.m_bVMA = false;
        general.m_bBand = true;
        general.m_nUseBand = m_settings.bollingerUsed;
    }
    // When the current items hold no record of this kind, the records already in the pages stay.
    if (const DJIPYOPROP* item = ItemOfKind(kind)) {
        general.m_JipyoProp = *item;
        att.m_JipyoProp = *item;
    }
}

// Fills the rows of the price averages or the volume averages. GetPropertyMA is the way back and
// must use the same slots and the same page index, 0 for price and 1 for volume.
void Scr3002Form::SetPropertyMA(chartpages::DJipyoGeneral& general,
                                chartpages::DJipyoGeneralAtt& att, bool priceChart) {
    general.m_bMA = att.m_bMA = priceChart;
    general.m_bVMA = att.m_bVMA = !priceChart;
    general.m_bBand = false;
    general.m_bEMA = att.m_bEMA = false;
    const int32_t first = priceChart ? 0 : 6;
    std::array<int32_t, 6>& used = priceChart ? general.m_nUseMA : general.m_nUseVMA;
    // All six switches are copied although the page has five rows. GetPropertyMA writes six back,
    // so the sixth has to carry its present value or it would be changed.
    for (int32_t i = 0; i < 6; ++i)
        used[i] = m_settings.ma.used[first + i];
    DJIPYOPROP& rows = general.m_MAJipyoProp[priceChart ? 0 : 1];
    DJIPYOPROP& styles = att.m_MAJipyoProp[priceChart ? 0 : 1];
    rows.m_Param.m_nCount = kFamilyRows;
    styles.m_LineProps.m_nLineCnt = kFamilyRows;
    for (int32_t r = 0; r < kFamilyRows; ++r) {
        // Names, colours and widths come from the current records, while the periods come from the
        // settings. Row 2 of the volume page, for example, reads slot 6 + 2 = 8 of both.
        const DLINEPROP& line = m_current.data.m_MaProp[first + r].m_LineProps.m_Line[0];
        rows.m_Param.m_nValue[r] = m_settings.ma.period[first + r];
        rows.m_Param.m_strName[r] = line.m_strName;
        styles.m_LineProps.m_Line[r].m_crLine = line.m_crLine;
        styles.m_LineProps.m_Line[r].m_nThickness = line.m_nThickness;
        styles.m_LineProps.m_Line[r].m_strName = line.m_strName;
    }
    if (!priceChart)
        att.m_crVolume = m_settings.data.m_VolumeProp.m_BarProp.m_crBar;
}

// The exponential counterpart of SetPropertyMA. Its rows use page index 2, and its slots start at
// 0 because the family has its own set.
void Scr3002Form::SetPropertyEMA(chartpages::DJipyoGeneral& general,
                                 chartpages::DJipyoGeneralAtt& att) {
    general.m_bMA = att.m_bMA = false;
    general.m_bVMA = att.m_bVMA = false;
    general.m_bBand = false;
    general.m_bEMA = att.m_bEMA = true;
    general.m_nUseEMA = {};
    for (int32_t i = 0; i < 6; ++i)
        general.m_nUseEMA[i] = m_settings.ema.used[i];
    DJIPYOPROP& rows = general.m_MAJipyoProp[2];
    DJIPYOPROP& styles = att.m_MAJipyoProp[2];
    rows.m_Param.m_nCount = kFamilyRows;
    styles.m_LineProps.m_nLineCnt = kFamilyRows;
    for (int32_t r = 0; r < kFamilyRows; ++r) {
        const DLINEPROP& line = m_current.data.m_EmaProp[r].m_LineProps.m_Line[0];
        rows.m_Param.m_nValue[r] = m_settings.ema.period[r];
        rows.m_Param.m_strName[r] = line.m_strName;
        styles.m_LineProps.m_Line[r].m_crLine = line.m_crLine;
        styles.m_LineProps.m_Line[r].m_nThickness = line.m_nThickness;
        styles.m_LineProps.m_Line[r].m_strName = line.m_strName;
    }
}

// Without a stored record only the kind is set, and the page keeps the record it already has.
void Scr3002Form::SetPropertyFibonacci(chartpages::DJipyoFibonacci& page,
                                       chartpages::DJipyoGeneralAtt& att) {
    att.m_nJipyoKind = chartpages::jipyo_kind::kFibonacci;
    if (const DJIPYOPROP* item = ItemOfKind(chartpages::jipyo_kind::kFibonacci)) {
        page.m_JipyoProp = *item;
        att.m_JipyoProp = *item;
    }
}

void Scr3002Form::SetPropertyAutoTrend(chartpages::DJipyoAutoTrend& page,
                                       chartpages::DJipyoGeneralAtt& att) {
    att.m_nJipyoKind = chartpages::jipyo_kind::kAutoTrend;
    if (const DJIPYOPROP* item = ItemOfKind(chartpages::jipyo_kind::kAutoTrend)) {
        page.m_JipyoProp = *item;
        att.m_JipyoProp = *item;
    }
}

// Starts from the stored style and price record, then replaces both with those of the drawn series
// if there is one, so the page shows what the user sees.
void Scr3002Form::SetPropertyPriceChart(chartpages::DDrawObjectProp& page) {
    namespace dop = chartpages::draw_object_prop;
    page.m_nChartStyle = m_nChartStyle;
    page.m_AllProp = m_current.data.m_PriceProp;
    // The price series as the chart draws it, when the chart has one.
    if (CRegionCanvas* pane = m_wndChart.GetRegion(0)) {
        // The price pane is pane 0 and the price series its first object. Either can be missing,
        // and the stored values then stand.
        if (CDrawObject* price = pane->GetDrawObject(0)) {
            page.m_nChartStyle = price->GetChartStyle();
            page.m_AllProp = *price->GetAllProp();
        }
    }
    // The ground colour and price-line settings travel in reserved slots of the record. They are
    // written last, because copying the whole record above would overwrite them.
    page.m_AllProp.m_nReserved[dop::kBackSlot] = m_settings.data.m_nOption[1];
    page.m_AllProp.m_nReserved[dop::kPriceLineSlot] = m_settings.curPriceLineShow;
    page.m_AllProp.m_nReserved[dop::kPriceLineColourSlot] =
        static_cast<int32_t>(m_settings.curPriceLineColor);
}

// Takes the price page back into both m_settings and m_current. Ground colour and price line are
// also passed straight to the chart; the caller has to rebuild it for the rest.
void Scr3002Form::GetPropertyPriceChart(chartpages::DDrawObjectProp& page) {
    namespace dop = chartpages::draw_object_prop;
    m_nChartStyle = page.m_nChartStyle;
    m_settings.chartStyle = page.m_nChartStyle;
    // A style number outside the switch leaves the text null, and the toolbar then keeps its style
    // text and selection.
    const char* text = nullptr;
    switch (page.m_nChartStyle) {
        case 0:
            text = "ラインチャート";
            break;
        case 1:
            text = "ローソク足";
            break;
        case 2:
            text = "バーチャート";
            break;
        case 4:
            text = "ログチャート";
            break;
        case 8:
            text = "平均足";
            break;
        default:
            break;
    }
    if (text != nullptr) {
        m_strStyle = text;
        const int row = m_pStyle->findText(QString::fromUtf8(text));
        if (row >= 0)
            m_pStyle->setCurrentIndex(row);
    }
    // A reference, so the branches below change the current record directly. Each branch copies
    // only the part its style uses and leaves the parts of the other styles alone.
    DALLPROP& price = m_current.data.m_PriceProp;
    const int32_t style = page.m_nChartStyle;
    if (style == 0) {
        // The line's name stays the pair's: the chart names the series itself.
        const std::string name = price.m_LineProps.m_Line[0].m_strName;
        price.m_LineProps.m_Line[0] = page.m_AllProp.m_LineProps.m_Line[0];
        price.m_LineProps.m_Line[0].m_strName = name;
    } else if (chartpages::DDrawObjectProp::IsCandleLike(style)) {
        price.m_JapanProp = page.m_AllProp.m_JapanProp;
    } else if (style == 2) {
        price.m_AmericaProp = page.m_AllProp.m_AmericaProp;
    } else {
        m_current.data.m_VolumeProp.m_BarProp = page.m_AllProp.m_BarProp;
    }
    // Copied after the branches, so the settings receive the merged record with the line name that
    // was kept.
    m_settings.data.m_PriceProp = price;
    // The slot holds the colour as a signed number; the cast turns it back into the colour
    // SetPropertyPriceChart stored.
    const auto back = static_cast<COLORREF>(page.m_AllProp.m_nReserved[dop::kBackSlot]);
    m_settings.data.m_nOption[1] = static_cast<int32_t>(back);
    m_current.data.m_nOption[1] = static_cast<int32_t>(back);
    m_wndChart.SetBackColor(back);
    m_settings.curPriceLineShow = page.m_AllProp.m_nReserved[dop::kPriceLineSlot];
    m_settings.curPriceLineColor =
        static_cast<COLORREF>(page.m_AllProp.m_nReserved[dop::kPriceLineColourSlot]);
    m_wndChart.SetCurPriceLineColor(m_settings.curPriceLineShow != 0, m_settings.curPriceLineColor);
}

// Stores the page rows back into the slots SetPropertyMA read them from. The sixth line takes only
// its switch; its period, colour and width stay as they were.
void Scr3002Form::GetPropertyMA(const chartpages::DJipyoGeneral& general,
                                const chartpages::DJipyoGeneralAtt& att, bool priceChart) {
    const int32_t first = priceChart ? 0 : 6;
    const std::array<int32_t, 6>& used = priceChart ? general.m_nUseMA : general.m_nUseVMA;
    const DJIPYOPROP& rows = general.m_MAJipyoProp[priceChart ? 0 : 1];
    const DJIPYOPROP& styles = att.m_MAJipyoProp[priceChart ? 0 : 1];
    for (int32_t i = 0; i < 6; ++i)
        m_settings.ma.used[first + i] = used[i];
    for (int32_t r = 0; r < kFamilyRows; ++r) {
        const int32_t period = rows.m_Param.m_nValue[r];
        DJIPYOPROP& record = m_current.data.m_MaProp[first + r];
        DLINEPROP& line = record.m_LineProps.m_Line[0];
        m_settings.ma.period[first + r] = period;
        // Settings and record both take the period: AddMaFamily creates the line from the record
        // and then applies the period from the settings.
        record.m_Param.m_nValue[0] = period;
        line.m_crLine = styles.m_LineProps.m_Line[r].m_crLine;
        line.m_nThickness = styles.m_LineProps.m_Line[r].m_nThickness;
        // The name is rebuilt from the period and does not come from the page, so it cannot lag
        // behind an edit. Period 25 on the volume page gives " 25 VMA".
        line.m_strName = MaLabel(period, priceChart ? "MA" : "VMA");
        m_settings.ma.color[first + r] = line.m_crLine;
        m_settings.ma.width[first + r] = line.m_nThickness;
    }
    // The bar colour belongs to the volume page alone. It goes to the settings, from which the
    // page is filled, and to the current record, from which the bars are drawn.
    if (!priceChart) {
        m_settings.data.m_VolumeProp.m_BarProp.m_crBar = att.m_crVolume;
        m_current.data.m_VolumeProp.m_BarProp.m_crBar = att.m_crVolume;
    }
}

// Works like GetPropertyMA on the exponential slots, reading the rows from page index 2 where
// SetPropertyEMA put them.
void Scr3002Form::GetPropertyEMA(const chartpages::DJipyoGeneral& general,
                                 const chartpages::DJipyoGeneralAtt& att) {
    const DJIPYOPROP& rows = general.m_MAJipyoProp[2];
    const DJIPYOPROP& styles = att.m_MAJipyoProp[2];
    for (int32_t i = 0; i < 6; ++i)
        m_settings.ema.used[i] = general.m_nUseEMA[i];
    for (int32_t r = 0; r < kFamilyRows; ++r) {
        const int32_t period = rows.m_Param.m_nValue[r];
        DJIPYOPROP& record = m_current.data.m_EmaProp[r];
        DLINEPROP& line = record.m_LineProps.m_Line[0];
        m_settings.ema.period[r] = period;
        record.m_Param.m_nValue[0] = period;
        line.m_crLine = styles.m_LineProps.m_Line[r].m_crLine;
        line.m_nThickness = styles.m_LineProps.m_Line[r].m_nThickness;
        line.m_strName = MaLabel(period, "EMA");
        m_settings.ema.color[r] = line.m_crLine;
        m_settings.ema.width[r] = line.m_nThickness;
    }
}

// Takes over the line switches only; AddBb reads entries 1 to 3 of them at the next rebuild.
void Scr3002Form::GetPropertyBB(const chartpages::DJipyoGeneral& general) {
    m_settings.bollingerUsed = general.m_nUseBand;
}

// Takes over records by their tag. A record whose tag is not among the current items is dropped,
// because this method replaces items and does not add any.
void Scr3002Form::GetProperty(const std::vector<DJIPYOPROP>& records) {
    for (const DJIPYOPROP& record : records) {
        // Moving averages are drawn from m_MaProp and not from the items list, so their record is
        // spread over the line slots. A record with period 10 sets slots 0 and 6 both to 10.
        if (record.m_nTag == chartpages::jipyo_kind::kMovingAverage) {
            // The record's period, colour and width go to the first price and volume lines.
            for (int32_t first : {0, 6}) {
                DJIPYOPROP& line = m_current.data.m_MaProp[first];
                m_settings.ma.period[first] = record.m_Param.m_nValue[0];
                line.m_Param.m_nValue[0] = record.m_Param.m_nValue[0];
                line.m_LineProps.m_Line[0].m_crLine = record.m_LineProps.m_Line[0].m_crLine;
                line.m_LineProps.m_Line[0].m_nThickness = record.m_LineProps.m_Line[0].m_nThickness;
            }
            continue;
        }
        // Replaces the whole first item with this tag, the same one ItemOfKind finds, so later
        // readers get the new record.
        for (DJIPYOPROP& item : m_current.items) {
            if (item.m_nTag == record.m_nTag) {
                item = record;
                break;
            }
        }
    }
}
