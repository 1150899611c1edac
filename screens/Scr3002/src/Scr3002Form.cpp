#include "Scr3002Form.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/login/UserSettingsFiles.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002/form/DisplayCount.h"
#include "Scr3002/history/ChartPrice.h"
#include "Scr3002/views/ToolbarText.h"
#include "platform/core/AppPath.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/DaruChartConstants.h"
#include "varenda-tradeagent/DaruChartService.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

// The period entries in list order (padded to 7 CP932 bytes when they go into the list).
const char* const kPeriods[] = {"TICK",    "1分足",   "5分足", "15分足", "30分足", "60分足",
                                "120分足", "240分足", "日足",  "週足",   "月足"};
const char* const kRates[] = {"買気配", "約定値"};

kxl::ChartService* ChartServiceOfAgent() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    return container != nullptr ? container->getChartService() : nullptr;
}

// Theme colour indexes of the chart window's surroundings.
constexpr int32_t kThemeScaleFrame = 32;
constexpr int32_t kThemeIndicator1 = 33;
constexpr int32_t kThemeIndicator2 = 34;
constexpr int32_t kThemeScaleText = 35;
constexpr int32_t kThemeScaleBack = 36;
constexpr int32_t kThemeTimeText = 37;
constexpr int32_t kThemeTimeBack = 38;
constexpr int32_t kThemeTimeFrame = 39;
constexpr int32_t kThemeDataWndText = 40;
constexpr int32_t kThemeDataWndBack = 41;

}  // namespace

Scr3002Form::Scr3002Form() = default;

Scr3002Form::~Scr3002Form() {
    if (m_bChartLogLoaded)
        m_wndChart.SaveChartLog();
    OnDestroy();
}

platform::ui::DialogTemplate Scr3002Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 13007;
    t.cx = 800;
    t.cy = 520;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    const uint32_t list = platform::ui::kStyleDropDownList | platform::ui::kStyleTabStop;
    // The combo boxes stand a pixel higher than the row's other controls: at the smallest font
    // their closed height would otherwise reach the buttons of the second row.
    t.items = {
        TemplateItem(kIdPrint, ControlKind::PushButton, 395, 26, 50, 21,
                     platform::ui::kStyleTabStop, "印刷"),
        TemplateItem(kIdCodeCombo, ControlKind::ComboBox, 3, 2, 90, 300, list, ""),
        TemplateItem(kIdPeriodCombo, ControlKind::ComboBox, 96, 2, 75, 300, list, ""),
        TemplateItem(kIdRateCombo, ControlKind::ComboBox, 174, 2, 74, 200, list, ""),
        TemplateItem(kIdStyleCombo, ControlKind::ComboBox, 251, 2, 100, 200, list, ""),
        TemplateItem(kIdCountLabel, ControlKind::Static, 354, 6, 58, 16, platform::ui::kStyleRight,
                     "表示本数"),
        TemplateItem(kIdCountEdit, ControlKind::Edit, 415, 3, 36, 21,
                     platform::ui::kStyleNumber | platform::ui::kStyleTabStop, "100"),
        TemplateItem(kIdCountSpin, ControlKind::Custom, 451, 4, 16, 19, platform::ui::kStyleNone,
                     ""),
        TemplateItem(kIdInquiry, ControlKind::PushButton, 471, 3, 60, 21,
                     platform::ui::kStyleTabStop, "照会"),
        TemplateItem(kIdSaveView, ControlKind::PushButton, 3, 26, 95, 21,
                     platform::ui::kStyleTabStop, "  画面保存  ▼"),
        TemplateItem(kIdSaveTec, ControlKind::PushButton, 101, 26, 95, 21,
                     platform::ui::kStyleTabStop, "テクニカル保存▼"),
        TemplateItem(kIdTecButton, ControlKind::PushButton, 199, 26, 95, 21,
                     platform::ui::kStyleTabStop, "テクニカル設定"),
        TemplateItem(kIdPosset, ControlKind::PushButton, 297, 26, 95, 21,
                     platform::ui::kStyleTabStop, "注文・建玉設定"),
        TemplateItem(kIdStartDate, ControlKind::Custom, 540, 3, 100, 21, platform::ui::kStyleHidden,
                     ""),
        TemplateItem(kIdEndDate, ControlKind::Custom, 644, 3, 100, 21, platform::ui::kStyleHidden,
                     ""),
        TemplateItem(kIdAutoScale, ControlKind::PushButton, 493, 26, 95, 21,
                     platform::ui::kStyleTabStop | platform::ui::kStyleHidden, "自動スケール"),
    };
    return t;
}

bool Scr3002Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    AddPrintButton(factory);
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* label = new CKXStatic(p, CKXStatic::kAlignRight);
        label->SetWindowText(item.text);
        return label;
    });
    for (int32_t id : {kIdInquiry, kIdTecButton, kIdSaveView, kIdSaveTec}) {
        factory.setCreator(id, [](QWidget* p, const DialogItem& item) -> QWidget* {
            auto* button = new CKXButton(p);
            button->SetWindowText(item.text);
            return button;
        });
    }
    factory.setCreator(kIdCountSpin, [](QWidget* p, const DialogItem&) -> QWidget* {
        return new platform::ui::SpinButton(p);
    });
    for (int32_t id : {kIdStartDate, kIdEndDate}) {
        factory.setCreator(id, [](QWidget* p, const DialogItem&) -> QWidget* {
            auto* picker = new platform::ui::DatePicker(p);
            picker->setFormat(QStringLiteral("yyyy/MM/dd"));
            return picker;
        });
    }
    AddOrderControlCreators(factory);
    AddPositionSetupButton(factory);
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdCodeCombo:
                m_pCode = qobject_cast<QComboBox*>(child);
                break;
            case kIdPeriodCombo:
                m_pPeriod = qobject_cast<QComboBox*>(child);
                break;
            case kIdRateCombo:
                m_pRate = qobject_cast<QComboBox*>(child);
                break;
            case kIdStyleCombo:
                m_pStyle = qobject_cast<QComboBox*>(child);
                break;
            case kIdCountEdit:
                m_pCountEdit = qobject_cast<QLineEdit*>(child);
                break;
            case kIdCountSpin:
                m_pCountSpin = static_cast<platform::ui::SpinButton*>(child);
                break;
            case kIdInquiry:
                m_pInquiry = static_cast<CKXButton*>(child);
                break;
            case kIdTecButton:
                m_pTecButton = static_cast<CKXButton*>(child);
                break;
            case kIdSaveView:
                m_pSaveView = static_cast<CKXButton*>(child);
                break;
            case kIdSaveTec:
                m_pSaveTec = static_cast<CKXButton*>(child);
                break;
            case kIdStartDate:
                m_pStartDate = static_cast<platform::ui::DatePicker*>(child);
                break;
            case kIdEndDate:
                m_pEndDate = static_cast<platform::ui::DatePicker*>(child);
                break;
            default:
                break;
        }
    }
    if (!m_pCode || !m_pPeriod || !m_pRate || !m_pStyle || !m_pCountEdit || !m_pCountSpin ||
        !m_pInquiry || !m_pStartDate || !m_pEndDate || !m_pSaveView || !m_pSaveTec)
        return false;
    InitEndDate();
    TakeOrderControls();
    TakePositionSetupButton();
    SetCurrencyCombo(m_pCode);
    QObject::connect(m_pPeriod, &QComboBox::activated, this, [this] { OnSelchangeComboData(); });
    QObject::connect(m_pStyle, &QComboBox::activated, this, [this] { OnSelchangeComboStyle(); });
    QObject::connect(m_pRate, &QComboBox::activated, this, [this] { OnCbnSelchangeComboRate(); });
    QObject::connect(m_pInquiry, &QAbstractButton::clicked, this,
                     [this] { OnBnClickedButtonSyoukai(); });
    if (m_pTecButton != nullptr)
        QObject::connect(m_pTecButton, &QAbstractButton::clicked, this,
                         [this] { OnBnClickedButtonTec(); });
    QObject::connect(m_pSaveView, &QAbstractButton::clicked, this,
                     [this] { OnBnClickedBtnSaveView(); });
    QObject::connect(m_pSaveTec, &QAbstractButton::clicked, this,
                     [this] { OnBnClickedBtnSaveTec(); });
    m_pCountEdit->setMaxLength(4);
    m_pCountEdit->installEventFilter(this);
    for (QComboBox* combo : {m_pCode, m_pPeriod, m_pRate, m_pStyle})
        combo->installEventFilter(this);
    QObject::connect(m_pCountEdit, &QLineEdit::textChanged, this,
                     [this] { OnEnChangeEditCount(); });
    // The spin steps the edit's own value; its position is not used.
    m_pCountSpin->setRange(scr3002::kMinDisplayCount, scr3002::kMaxDisplayCount);
    m_pCountSpin->setOnDelta([this](int32_t, int32_t delta) {
        scr3002::CountEdit step =
            scr3002::OnCountSpin(m_pCountEdit->text().trimmed().toInt(), delta);
        SetCountText(step.value);
        if (step.apply)
            ApplyCountToChart(step.value);
        return false;
    });
    return true;
}

void Scr3002Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The managers' completed order and position lists redraw the chart's marks.
    SubscribeLinkItem("LINK_ORDER_INFO_REAL");
    SubscribeLinkItem("LINK_POSITION_INFO_REAL");
    m_pPeriod->clear();
    for (const char* period : kPeriods)
        m_pPeriod->addItem(QString::fromStdString(scr3002::PaddedPeriodText(period)));
    m_pPeriod->setCurrentIndex(8);  // 日足
    UpdateDateTimeStatus();
    m_pStyle->clear();
    for (std::string_view style : scr3002::ChartStyleTexts())
        m_pStyle->addItem(QString::fromUtf8(style.data(), static_cast<int>(style.size())));
    m_pStyle->setCurrentIndex(0);
    m_pRate->clear();
    for (const char* rate : kRates)
        m_pRate->addItem(QString::fromUtf8(rate));
    m_pRate->setCurrentIndex(0);
    SetEndDate(m_strEndDate);
    SetCountText(m_nDispCnt);
    if (!m_bInitialUpdated) {
        InitChartTecPropFromFile();
        m_wndChart.Create(this);
        // The chart's files (chart log, trend files, exports) live in the user's folder; the
        // text tool's font and colour come from the chart log there.
        const std::optional<std::string> userFolder =
            UserSettingsFiles(platform::GetAppPath(), LoginInfoManager()->GetLoginID())
                .UserFolder();
        if (userFolder) {
            m_wndChart.SetDataRoot(*userFolder);
            m_wndChart.LoadChartLog();
            m_bChartLogLoaded = true;
        }
        m_wndChart.SetContextMenu(0);
        m_wndChart.SetTrendSaveMode(1);  // its menu offers the saved trend-line manager
        m_wndChart.RemoveChartAll();
        m_wndChart.SetDataReservedOpt(1);
        m_wndChart.SetBackColor(static_cast<COLORREF>(m_current.data.m_nOption[1]));
        m_wndChart.SetCurPriceLineColor(m_settings.curPriceLineShow != 0,
                                        m_settings.curPriceLineColor);
        ApplyThemeColours(-1);
        InitControlValue();
        PlaceChart();
        m_wndChart.show();
    }
    SetFormLook();
    InitCodeCombo(this, m_pCode, false, false);
    SelectCurrentCode();
    m_bInitialUpdated = true;
    if (!m_bListening) {
        if (kxl::ChartService* service = ChartServiceOfAgent()) {
            // Registered, the form also hears of failed transfers and of the service's stops.
            service->addChartListener(this);
            service->addChartNoticeListener(this, kxl::DaruChartConstants::MSGTYPE_ERROR_NOTICE,
                                            "");
            setWindowHandle(static_cast<std::uintptr_t>(GetSafeHwnd()));
            m_bListening = true;
        }
    }
}

void Scr3002Form::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    ApplyThemeColours(theme);
    // The scales and the time axis are drawn into the chart's picture: it is composed anew.
    m_wndChart.PaintNow();
    m_wndChart.update();
}

void Scr3002Form::ApplyThemeColours(int32_t theme) {
    CThemeManager* themes = ThemeManager();
    m_wndChart.SetIndexColor(themes->GetColor(kThemeScaleText, theme));
    m_wndChart.SetIndexBackColor(themes->GetColor(kThemeScaleBack, theme));
    m_wndChart.SetIndexFrameColor(themes->GetColor(kThemeScaleFrame, theme));
    m_wndChart.SetTimeBackColor(themes->GetColor(kThemeTimeBack, theme));
    m_wndChart.SetTimeFrameColor(themes->GetColor(kThemeTimeFrame, theme));
    m_wndChart.SetTimeFontColor(themes->GetColor(kThemeTimeText, theme));
    m_wndChart.SetIndicatorColor(1, themes->GetColor(kThemeIndicator1, theme));
    m_wndChart.SetIndicatorColor(2, themes->GetColor(kThemeIndicator2, theme));
    m_wndChart.SetDataWndColor(themes->GetColor(kThemeDataWndText, theme),
                               themes->GetColor(kThemeDataWndBack, theme));
}

void Scr3002Form::PlaceChart() {
    // Below the two rows of controls (2 pixels under the second row, which grows with the font),
    // 3 pixels in from the form's other edges.
    const int top = std::max(49, m_pSaveView->geometry().bottom() + 3);
    m_wndChart.setGeometry(3, top, std::max(0, width() - 6), std::max(0, height() - top - 3));
}

void Scr3002Form::resizeEvent(QResizeEvent* event) {
    CKXFormView::resizeEvent(event);
    if (m_bInitialUpdated)
        PlaceChart();
}

bool Scr3002Form::eventFilter(QObject* watched, QEvent* event) {
    // The four lists change only through their opened list: the wheel over a closed list and
    // keys other than Tab and Shift would reload the chart with every step.
    if (watched == m_pCode || watched == m_pPeriod || watched == m_pRate || watched == m_pStyle) {
        const auto* combo = static_cast<QComboBox*>(watched);
        if (event->type() == QEvent::Wheel && !combo->view()->isVisible())
            return true;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Shift)
                return true;
        }
    }
    if (watched == m_pCountEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            scr3002::CountEdit enter = scr3002::OnCountEnter(m_pCountEdit->text().toStdString());
            if (enter.rewrite)
                SetCountText(enter.value);
            m_nDispCnt = enter.value;
            ApplyCountToChart(enter.value);
            return true;  // the key is consumed
        }
    }
    return CKXFormView::eventFilter(watched, event);
}

void Scr3002Form::OnEnChangeEditCount() {
    if (m_bWritingCount)
        return;
    scr3002::CountEdit changed = scr3002::OnCountTextChanged(m_pCountEdit->text().toStdString());
    m_nDispCnt = changed.value;
    if (changed.rewrite)
        SetCountText(changed.value);
    if (changed.apply)
        ApplyCountToChart(changed.value);
}

void Scr3002Form::SetCountText(int32_t count) {
    m_bWritingCount = true;
    m_pCountEdit->setText(QString::number(count));
    m_bWritingCount = false;
    // A value written back is the value held (0 from the spin is left to the text rule).
    if (count >= scr3002::kMinDisplayCount)
        m_nDispCnt = count;
    else
        OnEnChangeEditCount();
}

void Scr3002Form::ApplyCountToChart(int32_t count) {
    ++m_nCountApplied;
    m_wndChart.SetSliderPos(count);
    m_wndChart.CalcXScale();
    m_wndChart.SetAutoScale();
    m_wndChart.SetScroll();
    m_wndChart.update();
}

bool Scr3002Form::BuildChart(const scr3002::ChartBars& bars, int32_t data, int32_t decimals,
                             const std::string& pair) {
    std::optional<scr3002::ChartPeriod> period = scr3002::PeriodOfData(data);
    EmptyChartForLoad();
    m_pCodeIndexInfo->Reset();
    const int32_t count = bars.Count();
    if (!period || count == 0) {
        m_wndChart.StopDraw();
        return false;
    }
    m_wndChart.StopDraw();
    // The engine's time kinds: 0 tick, 1 minutes (with the term in seconds), 2 daily, 3 weekly,
    // 4 monthly; tick and minute axes carry the dates beside the times.
    int32_t time = -1;
    if (period->axisKind == 1)
        time = m_wndChart.AddTimeEx(bars.time.data(), bars.date.data(), count, 1, 0, 0, 0);
    else if (period->axisKind == 2)
        time = m_wndChart.AddTimeEx(bars.time.data(), bars.date.data(), count, 1, 1,
                                    period->data * 60, 0);
    else
        time = m_wndChart.AddTime(bars.date.data(), count, period->axisKind - 1, 0, 0);
    m_pCodeIndexInfo->m_nTimeIndex = time;
    if (time < 0) {
        m_wndChart.RemoveChartAll();
        m_wndChart.StopDraw();
        return false;
    }
    const int32_t divisor = scr3002::ChartPriceDivisor(decimals);
    m_pCodeIndexInfo->m_nDataIndex = m_wndChart.AddData(
        bars.open.data(), bars.high.data(), bars.low.data(), bars.close.data(), count, 0, time, 0,
        divisor, "", decimals, 1, scr3002::kMissingPrice, 0, "", 1);
    if (count < m_nDispCnt)
        SetCountText(count);
    m_wndChart.SetDispCnt(m_nDispCnt);
    m_wndChart.SetSliderMax(count);
    m_wndChart.SetSliderPos(m_nDispCnt);
    m_pCodeIndexInfo->m_nVolumeIndex = m_wndChart.AddData(
        bars.volume.data(), count, 0, time, 1, 0, "", 0, 1, scr3002::kMissingPrice, 0, "", 1);
    const int32_t pricePane = m_wndChart.AddRegion(0, 1, 0);
    DALLPROP prop = m_current.data.m_PriceProp;
    prop.m_LineProps.m_Line[0].m_strName = pair;
    prop.m_LineProps.m_nLineCnt = 1;
    // Candles and bars draw no line: the title names the pair in a colour the background lets
    // be read (the red line colour of the settings was barely readable on the dark chart).
    if (m_nChartStyle != 0)
        prop.m_LineProps.m_Line[0].m_crLine =
            scr3002::PriceTitleColor(static_cast<COLORREF>(m_current.data.m_nOption[1]));
    m_wndChart.SetCurrentValue(bars.close[0], divisor, 0, 0, 0, 0, 0, "", decimals, 0,
                               scr3002::kMissingPrice, scr3002::kMissingPrice);
    // The price scales fit the pair's labels whole, last decimal included.
    int32_t highest = 0;
    for (const int32_t high : bars.high)
        if (high != scr3002::kMissingPrice)
            highest = std::max(highest, high);
    m_wndChart.FitIndexWidths(highest, static_cast<uint32_t>(divisor), decimals);
    m_pCodeIndexInfo->m_nRegionIndex = pricePane;
    // A derived chart is made from these series afterwards; the panes keep candles beneath it.
    const int32_t paneStyle = scr3002::IsDerivedChartStyle(m_nChartStyle) ? 1 : m_nChartStyle;
    m_pCodeIndexInfo->m_nDrawIndex = m_wndChart.AddDrawObject(
        pricePane, m_pCodeIndexInfo->m_nDataIndex, paneStyle, 0, &prop, 0, 0, "");
    ApplyUpDown();
    m_pCodeIndexInfo->m_nVolumeRegion = -1;
    AddIndicators(m_strRate == "約定値", data);
    m_wndChart.UpadateReverse();
    m_wndChart.StartDraw();
    m_wndChart.CalcXScale();
    m_wndChart.SetAutoScale();
    PutKeptTools();
    ChangeExChart();
    // A view loaded since the last build places its tools on these bars.
    LoadPendingTrendList();
    m_wndChart.update();
    return true;
}

namespace {

scr3002::HistoryRecord RecordOf(const kxl::ChartHistoricalDataRec& r) {
    const auto trimmed = [](std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        text.erase(0, text.find_first_not_of(' ') == std::string::npos
                          ? text.size()
                          : text.find_first_not_of(' '));
        return text;
    };
    return {trimmed(r.getDataDate()),  trimmed(r.getDataTime()),  trimmed(r.getOpenPrice()),
            trimmed(r.getHighPrice()), trimmed(r.getLowPrice()),  trimmed(r.getClosePrice()),
            trimmed(r.getVolume()),    trimmed(r.getCurrVolume())};
}

}  // namespace

int32_t Scr3002Form::Decimals() const {
    std::string name;
    int32_t decimals = 0;
    if (CMasterManager* master = MasterManager();
        master != nullptr && master->GetCurrencyInfo(m_strCode, name, decimals))
        return decimals;
    return 3;  // a yen pair
}

void Scr3002Form::EnableInputs(bool enable) {
    for (QWidget* input : std::initializer_list<QWidget*>{m_pInquiry, m_pPeriod, m_pStyle, m_pCode,
                                                          m_pRate, m_pSaveView, m_pSaveTec})
        input->setEnabled(enable);
    if (m_pTecButton != nullptr)
        m_pTecButton->setEnabled(enable);
}

void Scr3002Form::SetChartData(int32_t data, bool keepTrend) {
    m_nData = data;
    m_bKeepTrend = keepTrend;
    RealSubscribe(false, "", "");
    // Entries of the old subscription are of no use to the new chart; new ones wait until the
    // load has a newest bar to compare them with.
    m_realQueue.Clear();
    m_nLastReply = 0;
    m_bars.Clear();
    RequestData("");
}

void Scr3002Form::RequestData(const std::string& requested) {
    kxl::ChartService* service = ChartServiceOfAgent();
    std::optional<scr3002::ChartPeriod> period = scr3002::PeriodOfData(m_nData);
    auto* daru = dynamic_cast<kxl::DaruChartService*>(service);
    if (daru == nullptr || !period) {
        EndLoad();
        return;
    }
    EnableInputs(false);
    m_bLoading = true;
    setCursor(Qt::WaitCursor);
    const kxl::PriceKindEnum kind =
        m_strRate == "買気配" ? kxl::PRICE_KIND_QUOTE : kxl::PRICE_KIND_TRADE;
    const std::string code = daru->getRequestCode(m_strCode, kind);
    if (code.empty()) {
        // A pair without chart codes has no history to ask for: the old pair's chart goes and
        // the user is told which pair cannot be charted.
        EmptyChartForLoad();
        m_wndChart.StopDraw();
        m_pCodeIndexInfo->Reset();
        m_wndChart.update();
        EndLoad();
        QWidget* frame = GetParentWnd();
        KXMessageBox(frame != nullptr ? frame : this,
                     m_strCode + "のチャートは提供されていません。", std::string(), 0);
        return;
    }
    TakeEndDate();
    std::string page;
    if (m_nData == 200) {
        page = "1";
    } else if (m_nData == 1) {
        page = requested.empty() ? "4" : requested;
    }
    m_sentPages.push_back(page);
    service->asyncRequestHistoricalData(this, code, std::string(period->code), page, nullptr);
}

void Scr3002Form::onHistoricalDataReceived(
    kxl::ChartService*, std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& records,
    const std::string&, const std::string&, const std::string& page, void*) {
    if (!m_bLoading)
        return;  // a reply of a load that was given up
    std::vector<scr3002::HistoryRecord> texts;
    texts.reserve(records.size());
    for (const auto& record : records) {
        if (record)
            texts.push_back(RecordOf(*record));
    }
    const scr3002::VolumeSource volume = m_strRate == "買気配" ? scr3002::VolumeSource::None
                                         : m_nData >= 101 && m_nData != 200
                                             ? scr3002::VolumeSource::BarVolume
                                             : scr3002::VolumeSource::CurrVolume;
    if (!page.empty() && page != "1") {
        m_bars.AddPage(texts, volume);
        RequestData(std::to_string(std::atoi(page.c_str()) - 1));
        return;
    }
    const std::string business =
        MasterManager() != nullptr ? MasterManager()->GetCurrentFrontDate() : std::string();
    const scr3002::RealStart start = scr3002::RealStartOf(texts, m_nData, business);
    m_strFromDate = start.date;
    m_strFromTime = start.time;
    if (m_nData == 200) {
        // The tick history is not drawn: the first tick builds the chart.
        EmptyChartForLoad();
        m_wndChart.StopDraw();
        m_nDataCount = 0;
        m_bNoData = true;
        m_nLastReply = scr3002::RealMoment(m_strFromDate, m_strFromTime, m_nData);
        EndLoad();
        StartRealAfterLoad();
        return;
    }
    m_bars.AddPage(texts, volume);
    m_nLastVolume = m_bars.LastVolume();
    // A last page without bars after pages that held some still builds the chart from them.
    if (m_bars.Count() == 0) {
        // Nothing to draw: the first real-time record builds the chart.
        EmptyChartForLoad();
        m_wndChart.StopDraw();
        m_pCodeIndexInfo->Reset();
        m_nDataCount = 0;
        m_bNoData = true;
        const std::string& day = !business.empty() ? business : m_strFromDate;
        m_nLastReply = scr3002::RealMoment(day, "000000", m_nData);
        if (m_strFromDate.empty()) {
            m_strFromDate = day;
            m_strFromTime = "000000";
        }
    } else if (BuildChart(m_bars.Bars(), m_nData, Decimals(), m_strCode)) {
        TakeNewestBar(m_bars.Bars());
        SetPositionInfo();
        RequestValuationPrices();
    }
    EndLoad();
    StartRealAfterLoad();
}

void Scr3002Form::TakeNewestBar(const scr3002::ChartBars& bars) {
    if (bars.Count() == 0)
        return;
    m_bNoData = false;
    m_nDataCount = bars.Count();
    m_nLastClose = bars.close[0];
    m_nLastReply =
        scr3002::RealMoment(std::to_string(bars.date[0]), std::to_string(bars.time[0]), m_nData);
    const std::optional<scr3002::ChartPeriod> period = scr3002::PeriodOfData(m_nData);
    if (m_strRealPeriod.empty() && period)
        m_strRealPeriod = std::string(period->code);
}

void Scr3002Form::StartRealAfterLoad() {
    if (m_nLastReply == 0)
        m_nLastReply = 1;  // a load without a date still takes the records that follow
    RealSubscribe(true, m_strFromDate, m_strFromTime);
    ApplyRealQueue();
}

void Scr3002Form::EndLoad() {
    m_bLoading = false;
    EnableInputs(true);
    unsetCursor();
}

void Scr3002Form::ShowErrorCode(const char* code) {
    const std::string text =
        MasterManager() != nullptr ? MasterManager()->GetErrorMessage(code) : std::string();
    QWidget* frame = GetParentWnd();
    KXMessageBox(frame != nullptr ? frame : this, text.empty() ? std::string(code) : text,
                 std::string(), 0);
}

void Scr3002Form::FailLoad() {
    ShowErrorCode("99994");
    EndLoad();
    m_wndChart.setFocus();
}

void Scr3002Form::onHistoricalDataRequestCanceled(kxl::ChartService*,
                                                  kxl::AsyncChartRequestOperation*,
                                                  const std::string&, const std::string&,
                                                  const std::string&, void*) {
    EndLoad();
}

void Scr3002Form::onChartError(kxl::ChartService*, const kxl::ErrorInfo&, void*) {
    FailLoad();
}

void Scr3002Form::onTimeout(const std::string&, void*) {
    FailLoad();
}

// The chart window's switches the form follows: the bars it shows after a zoom, the basic view
// or the slider go into the display count; its context menu's highest/lowest marks reach the
// price series and its grid lines every pane; and the hover aids start as the screen's
// settings say.

std::optional<platform::MessageResult> Scr3002Form::OnChartSwitchMessage(
    const platform::Message& message) {
    switch (message.message) {
        case chartmsg::kViewRangeChanged:
            OnSliderAction(static_cast<int32_t>(message.wParam & 0xFFFFu));
            return platform::MessageResult(0);
        case chartmsg::kUpDownToggled:
            OnUpDown(static_cast<int32_t>(message.wParam));
            return platform::MessageResult(0);
        case chartmsg::kBackLineToggled:
            OnBackLine(static_cast<int32_t>(message.wParam));
            return platform::MessageResult(0);
        default:
            return std::nullopt;
    }
}

void Scr3002Form::OnSliderAction(int32_t shown) {
    // The edit's own change rule stores the count (and keeps it within its limits), so a view or
    // layout saved now keeps the bars the chart shows.
    m_pCountEdit->setText(QString::number(shown));
}

void Scr3002Form::OnUpDown(int32_t option) {
    m_nUpDown = option;
    ApplyUpDown();
    m_wndChart.update();
}

void Scr3002Form::ApplyUpDown() {
    if (m_pCodeIndexInfo->m_nDrawIndex >= 0 && m_pCodeIndexInfo->m_nRegionIndex >= 0)
        m_wndChart.SetDrawObjectDispMinMaxOpt(m_pCodeIndexInfo->m_nDrawIndex,
                                              m_pCodeIndexInfo->m_nRegionIndex, m_nUpDown);
}

void Scr3002Form::OnBackLine(int32_t shown) {
    m_wndChart.SetIndicatorDisp(shown);
    m_wndChart.update();
}

void Scr3002Form::InitControlValue() {
    // The data window, the data list and the data tip start off; a view's settings switch them.
    m_wndChart.SetSearchData(0);
    m_wndChart.SetSearchDataList(0);
    m_wndChart.SetChartToolTip(0);
}

void Scr3002Form::ApplyViewOptions() {
    m_wndChart.SetPositionProperties(m_current.order, m_current.contract);
    m_wndChart.SetBackColor(static_cast<COLORREF>(m_current.data.m_nOption[1]));
    m_wndChart.SetCurPriceLineColor(m_settings.curPriceLineShow != 0, m_settings.curPriceLineColor);
    // The view's display switches: tips, data list and window, cross cursor, reversed prices,
    // the panes' minimum and maximum mode (resetting the user's own scales) and the layout style.
    const std::array<int32_t, 7>& display = m_settings.display;
    m_wndChart.SetChartToolTip(display[0]);
    m_wndChart.SetSearchDataList(display[2]);
    m_wndChart.SetSearchData(display[1]);
    m_wndChart.SetChartCrossCursor(display[3]);
    m_wndChart.ApplyReverse(display[4]);
    m_wndChart.ChangeRegionMinMaxOpt(display[5], 1);
    m_wndChart.SetDisplayStyle(display[6]);
}
