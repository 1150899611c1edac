#pragma once
// The chart screen (screen "3002"): the chart engine's chart window (CCanvas, child 20000) below
// a row of controls: currency pair, period, price kind, chart style, the display count with its
// spin, and the inquiry button.
//
// The display count is kept within 1 to 3000 by the edit, the spin and the Enter key alike
// (DisplayCount.h); a value out of range is written back and applied to the chart at once, a
// value within is only stored until Enter.
//
// Loads. SetChartData is the one way to (re)load: it stops real time, asks the chart service for
// the history (one-minute charts in pages "4" to "1"), rebuilds the chart at the last page and
// starts real time from the reply's marker. While a load runs the inputs are disabled; every end
// of a load (data, no data, error, time-out, cancellation) enables them again. The form is a
// registered chart listener: the service reports a failed transfer only to registered
// listeners.
//
// Real time. Records of the running subscription become entries (RealTimeQueue.h) that wait in
// a bounded queue while a load is pending and are applied to the newest bar, or roll a new one,
// once the chart has a newest-bar time. A history without bars leaves the chart to the first
// record, which builds a one-bar chart.
//
// UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/tools/CTrendInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002/history/CodeIndexInfo.h"
#include "Scr3002/history/RealTimeQueue.h"
#include "Scr3002/print/PrintLayout.h"
#include "Scr3002/settings/ChartReserve.h"
#include "Scr3002/settings/ChartSettings.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MenuModel.h"
#include "tradeagent-api/ChartService.h"

class QLabel;
class CKXButton;
struct CChartOrderInfo;
class COrderInfo;
class CRelayOrderInfo;
struct ReplyOutcome;
class QComboBox;
class QLineEdit;
namespace chartpages {
class DDrawObjectProp;
class DJipyoAutoTrend;
class DJipyoFibonacci;
class DJipyoGeneral;
class DJipyoGeneralAtt;
}  // namespace chartpages
namespace platform::ui {
class ControlFactory;
class DatePicker;
class SpinButton;
}  // namespace platform::ui

class Scr3002Form : public CKXFormView,
                    public kxl::ChartListener,
                    public kxl::ChartNoticeMessageListener {
public:
    // Control ids of dialog template 13007.
    static constexpr int32_t kIdCodeCombo = 12030;
    static constexpr int32_t kIdPeriodCombo = 13105;
    static constexpr int32_t kIdRateCombo = 13107;
    static constexpr int32_t kIdStyleCombo = 13106;
    static constexpr int32_t kIdCountLabel = 13006;
    static constexpr int32_t kIdCountEdit = 13063;
    static constexpr int32_t kIdCountSpin = 13065;
    static constexpr int32_t kIdInquiry = 13109;
    static constexpr int32_t kIdTecButton = 13101;
    // The drop-down buttons of the named views and the technical sets.
    static constexpr int32_t kIdSaveView = 13102;
    static constexpr int32_t kIdSaveTec = 13108;
    // The start and end dates of day, week and month charts (hidden: they only hold dates).
    static constexpr int32_t kIdStartDate = 13068;
    static constexpr int32_t kIdEndDate = 13064;

    Scr3002Form();
    ~Scr3002Form() override;

    // The dialog template 13007.
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void ChangeTheme(int32_t theme) override;
    // The layout and the controls' font follow the font entry; the four lists and the count edit
    // take the entry's font too, so their lines read whole at every size.
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    // The toolbar defaults (period 日足, candles, bids, 100 bars) with the pair of the rate board
    // row when the screen was opened with the parameter "LINK_CURRENCY", then the first load.
    bool LoadScreenData(const std::string& iniPath, const std::string& section) override;
    void OnSelchangeCodeCombo(const std::string& pair) override;
    // The frame moves to the place the opener left in the link item "SCREEN_POS" ("x,y,..."),
    // then the tab takes the chart's label.
    void OnOpenScreenAfter() override;
    void OnChangeDesktopMode() override;
    // The label of the screen's tab and frame: "[<pair> <period>]".
    void ChangeMainTabLabel();
    // The user changed the currency list: the pair combo is filled again; a pair no longer in
    // it gives way to the first entry, or clears the chart when the list is empty.
    void OnChangeCurrencyList() override;
    // A key other than the two real-time keys with a pair text: that pair is loaded.
    void OnLinkDataEvent(const std::string& key) override;
    void onRealTimeServiceStarted() override;
    // Real time stops and the form leaves the chart service's listeners.
    void RemoveVodavoZeverInfo() override;
    platform::MessageResult WindowProc(platform::Message& message) override;
    // The pair combo: entry of the current pair selected, or the first entry's pair taken.
    void SelectCurrentCode();
    // The buttons' pictures and hover text, and the controls' theme colours (Scr3002FormLook.cpp).
    void SetFormLook();

    // Rebuilds the chart from held bars (newest first) of the period `data` for a pair of
    // `decimals` decimals: time axis, price series in the price pane with the chosen style,
    // volume series in its own pane. False when the chart window refuses the time axis (the
    // chart is then left empty).
    bool BuildChart(const scr3002::ChartBars& bars, int32_t data, int32_t decimals,
                    const std::string& pair);

    // --- history (the chart service of the agent container) ---
    // The one way to (re)load the chart: asks for the history of the pair, period and price
    // kind; the eight inputs stay disabled until the load ends (data, no data, error, time-out
    // or cancellation). With keepTrend the drawing tools on the chart when it is rebuilt are put
    // back on the new chart, placed again by their bars' times; without it the rebuilt chart
    // starts without tools.
    void SetChartData(int32_t data, bool keepTrend = false);
    // The drawing tools waiting to be put back on the next build.
    std::size_t KeptTools() const { return m_keptTools.size(); }
    // The period list's selection: another period reloads (TICK switches candles to a line).
    void OnSelchangeComboData();
    void OnSelchangeComboStyle();
    void OnCbnSelchangeComboRate();
    void OnBnClickedButtonSyoukai();
    // The end-date state of the period: day, week and month charts keep the date pickers' dates
    // and let them be changed; any other period ends now: the end date becomes the server's
    // date and both pickers are disabled.
    void UpdateDateTimeStatus();
    // The end-date picker takes the date of a "%d/%02d/%02d" text (a view's toolbar choice);
    // false for a text that is no date. The next load reads it.
    bool SetEndDate(const std::string& text);
    // The end date of the last load ("%d/%02d/%02d") and the server's date when the form was
    // made. A day, week or month chart that ends before today takes no real time.
    const std::string& EndDate() const { return m_strEndDate; }
    const std::string& Today() const { return m_strToday; }
    platform::ui::DatePicker* EndDatePicker() const { return m_pEndDate; }
    platform::ui::DatePicker* StartDatePicker() const { return m_pStartDate; }
    void onHistoricalDataReceived(
        kxl::ChartService* service,
        std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& records,
        const std::string& requestCode, const std::string& periodType, const std::string& suffix,
        void* user) override;
    void onHistoricalDataRequestCanceled(kxl::ChartService* service,
                                         kxl::AsyncChartRequestOperation* operation,
                                         const std::string& requestCode,
                                         const std::string& periodType, const std::string& suffix,
                                         void* user) override;
    void onChartError(kxl::ChartService* service, const kxl::ErrorInfo& error, void* user) override;
    void onTimeout(const std::string& text, void* user) override;
    // A service that comes back after it stopped reloads the chart.
    void onChartServiceStarted(kxl::ChartService* service,
                               const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) override;
    void onChartServiceStopped(kxl::ChartService* service, const kxl::ErrorInfo& error) override;
    // While the feed's data is not current (a heartbeat of the feed overdue, its connection
    // lost) a notice over the chart's top left corner says the prices are not current.
    void onChartDataCurrent(kxl::ChartService* service, bool current) override;
    static constexpr const char* kDataNotCurrentText =
        "価格配信が停止しています。ただ今通信回復中です。しばらくお待ちください。";
    // The notice; null until the data was first not current.
    QLabel* NotCurrentNotice() const { return m_pNotCurrent; }
    using CKXFormView::onTimeout;

    // --- real time ---
    // Starts (with the from-date and from-time of the last load) or stops the subscription of
    // the pair and period.
    void RealSubscribe(bool on, const std::string& fromDate, const std::string& fromTime);
    void onRealDataReceived(kxl::ChartService* service,
                            const kxl::RefCountedPtr<kxl::ChartRealDataRecImpl>& record) override;
    // "ERR" notices of the chart server: "99994" unless ignored ("ERR00201" once a record
    // arrived, "ERR00203", "ERR00104").
    void onServerNotice(kxl::ChartService* service,
                        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) override;
    // After a rebuild from held bars (newest first): their newest bar is the one real-time
    // records are compared with, and records of the chart's period are taken.
    void TakeNewestBar(const scr3002::ChartBars& bars);
    // One accepted record.
    void onNoticeMessage(const scr3002::RealRecord& record);
    // --- settings and indicators ---
    // The built-in defaults, then the shipped default file over them (with its labels); true
    // when the file was read. The current records are copied from the loaded ones.
    bool InitChartTecPropFromFile();
    // Takes the reserve copies (the dialogs' defaults) from the loaded settings.
    void SetDefaultProp();
    const scr3002::ReserveChartSettings& Reserve() const { return m_reserve; }
    // The names of the user's technical sets and views, in the user's order, as the files under
    // User/<login id> list them ("ChartTecName" and "ChartViewName", ":"-joined).
    const std::vector<std::string>& ChartTecNames() const { return m_arrChartTecName; }
    const std::vector<std::string>& ChartViewNames() const { return m_arrChartViewName; }
    // The name of the settings last loaded ("Default" after the shipped file was read).
    const std::string& ChartTecName() const { return m_strChartTecName; }
    // The user's technical-set file, User/<login id>/ChartTecProperty.dat; empty when the login
    // id cannot be a folder name.
    std::string UserChartFile(const char* fileName) const;
    // The current settings saved as the technical set `name` in the user's set file (which
    // starts as a copy of the shipped one). False when the file could not be written.
    bool SaveChartTecProperty(const std::string& name);
    // The save command of a technical set: the set written, and a new name appended to the
    // list in the file.
    void OnChartTecSave(const std::string& name);
    // The form's technical-set names written into the set file.
    void SaveChartTecNameList();
    // --- named views and technical sets (Scr3002Views.cpp) ---
    // The drop-down menus of the two save buttons: "保存" (35000 / 36000), a separator, then
    // name i with id 35001+i / 36001+i, the one last loaded checked.
    platform::ui::MenuModel ChartViewMenu() const;
    platform::ui::MenuModel ChartTecMenu() const;
    // Buttons 13102 and 13108: their menu drops from the button's bottom-left corner; the chosen
    // command runs (nothing when the menu is dismissed).
    void OnBnClickedBtnSaveView();
    void OnBnClickedBtnSaveTec();
    QWidget* SaveViewButton() const;
    QWidget* SaveTecButton() const;
    // A command of those menus: a name loads its view or set (the other kind's mark cleared).
    void OnChartViewSetup(int32_t id);
    void OnChartTecSetup(int32_t id);
    // The settings of a set's block in `file` become the loaded and current settings; false when
    // the file, the name or its block is missing. The reserve copies stay.
    bool InitialChartTec(const std::string& name, const std::string& file);
    // A view's settings and chart options, then the chart reloaded.
    bool InitialChartView(const std::string& name, const std::string& file);
    // The current settings saved as the view `name` in `file` (through a temporary file).
    bool SaveChartViewProperty(const std::string& name, const std::string& file);
    // The save dialogs' commands: save (a new name joins the list), delete (blocks and name),
    // rename (blocks and name in place).
    void OnChartViewSave(const std::string& name);
    void OnChartViewDelete(const std::string& name);
    void OnChartTecDelete(const std::string& name);
    void OnChartViewRename(const std::string& oldName, const std::string& newName);
    void OnChartTecRename(const std::string& oldName, const std::string& newName);
    void SaveChartViewNameList();
    // The save dialogs (menu ids 35000 and 36000), run modally; afterwards the form's list is
    // the dialog's (with the user's order), the kind's menu mark is cleared and the list is
    // written into its file.
    void ChartViewSetup();
    void ChartTecSetup();
    // The screen data the framework stores with the screen ("DATA") or a layout ("01", ...):
    // the view blocks under that name and "Screen" = name in the section of that name.
    void SaveScreenData(const std::string& iniPath, const std::string& section) override;
    // The settings of the screen data's view; from the shipped Data/3002.ini ("DATA") when the
    // screen's own file is missing.
    void LoadViewOfScreenData(const std::string& iniPath, const std::string& section);
    int32_t SelectedView() const { return m_nSelChartView; }
    int32_t SelectedTec() const { return m_nSelChartTec; }
    // A view's trend-list text: the toolbar section, an empty line, then the tools of the price
    // pane and of the chart window's own holder; nothing while the chart has no price pane.
    void SaveTrendListToString(std::string& text);
    // The toolbar choices of view `name` in `file` into the fields and the controls; false (the
    // pair only matched against the pair list) when the file or the view's trend-list block is
    // missing. A screen opened with "LINK_CURRENCY" keeps the linked pair.
    bool InitialToolbar(const std::string& name, const std::string& file);
    // The tools of view `name` in `file` onto the chart, each checked against its bars (a bad
    // section is skipped); false when the file or the view's trend-list block is missing.
    bool InitialTrendList(const std::string& name, const std::string& file);
    // The view whose tools wait for the chart's next data; empty when none.
    const std::string& PendingTrendList() const { return m_strTrendListName; }
    // The tool sections the last trend-list load skipped.
    int32_t SkippedTrends() const { return m_nSkippedTrends; }
    // --- the chart window's switches (end of Scr3002Form.cpp) ---
    // The bars shown after a zoom, the basic view or the slider (WM_USER+101), the highest and
    // lowest marks (WM_USER+87) and the grid lines (WM_USER+88) toggled on the chart's menu;
    // nothing when the message is not one of them.
    std::optional<platform::MessageResult> OnChartSwitchMessage(const platform::Message& message);
    // The count edit takes the bars the chart now shows.
    void OnSliderAction(int32_t shown);
    // The highest and lowest marks of the price series, kept for every later build.
    void OnUpDown(int32_t option);
    int32_t UpDown() const { return m_nUpDown; }
    // The grid lines of every pane.
    void OnBackLine(int32_t shown);
    // The data window, the data list and the data tip off, as the chart opens.
    void InitControlValue();
    // A view's chart-wide options onto the chart window: the order and position line styles,
    // the background, the current-price line and the display switches of its settings.
    void ApplyViewOptions();
    // The chart window's messages about the indicators and settings (a series deleted on the
    // chart); nothing when the message is not one of them.
    std::optional<platform::MessageResult> OnChartSettingsMessage(const platform::Message& message);
    // --- derived charts (Scr3002DerivedCharts.cpp) ---
    // The chart window shows the derived chart of the current style (1005 to 1012) over the
    // built series, or its panes for any other style; the engine's result.
    int32_t ChangeExChart();
    // The settings record of a derived style; null for another style.
    DALLPROPNPARAM* DerivedRecord(int32_t style);
    // The derived chart's settings dialog handed back its edited record.
    std::optional<platform::MessageResult> OnDerivedChartMessage(const platform::Message& message);
    // Adds one indicator of the add table with its item's record; the canvas id or -1.
    int32_t AddJipyo(int32_t kind);
    const scr3002::ChartSettings& Settings() const { return m_settings; }
    scr3002::ChartSettings& MutableSettings() { return m_settings; }
    scr3002::CurrentChartSettings& Current() { return m_current; }
    int32_t VolumePane() const { return m_pCodeIndexInfo->m_nVolumeRegion; }
    // Moving-average lines the chart took since the form was made.
    int32_t MaLinesAdded() const { return m_nMaLinesAdded; }
    // --- the technical settings dialog (Scr3002Indicators.cpp) ---
    // Button 13101: the dialog opens on the focused series (a focused average in the volume pane
    // as the volume chart, kind 1); after OK the chart is loaded again.
    void OnBnClickedButtonTec();
    // The kind the dialog opens on: the chart's focused series, -1 when none.
    int32_t TecDialogKind();
    // The dialog's apply: the chart is loaded again with the settings handed over.
    void OnTecDlgApply();
    // The display name of a kind (the loaded settings' names), empty when none has it.
    std::string GetJipyoName(int32_t kind) const;
    // Settings to pages before a page is shown: an indicator's parameter and line pages (the
    // moving-average families and the Bollinger band in their modes), the Fibonacci and
    // automatic trend-line pages and the price series' style page.
    void SetProperty(chartpages::DJipyoGeneral& general, chartpages::DJipyoGeneralAtt& att,
                     int32_t kind);
    void SetPropertyMA(chartpages::DJipyoGeneral& general, chartpages::DJipyoGeneralAtt& att,
                       bool priceChart);
    void SetPropertyEMA(chartpages::DJipyoGeneral& general, chartpages::DJipyoGeneralAtt& att);
    void SetPropertyFibonacci(chartpages::DJipyoFibonacci& page, chartpages::DJipyoGeneralAtt& att);
    void SetPropertyAutoTrend(chartpages::DJipyoAutoTrend& page, chartpages::DJipyoGeneralAtt& att);
    void SetPropertyPriceChart(chartpages::DDrawObjectProp& page);
    // Pages to settings after OK or apply.
    void GetPropertyMA(const chartpages::DJipyoGeneral& general,
                       const chartpages::DJipyoGeneralAtt& att, bool priceChart);
    void GetPropertyEMA(const chartpages::DJipyoGeneral& general,
                        const chartpages::DJipyoGeneralAtt& att);
    void GetPropertyBB(const chartpages::DJipyoGeneral& general);
    void GetPropertyPriceChart(chartpages::DDrawObjectProp& page);
    // The dialog's records of the indicators the user visited, each into the item of its kind
    // (a moving-average record into the first price and volume lines).
    void GetProperty(const std::vector<DJIPYOPROP>& records);
    QWidget* TecButton() const;

    // --- orders and positions on the chart (Scr3002Orders.cpp) ---
    // Every order and position mark again from the managers' data.
    void SetPositionInfo();
    // The working orders of the chart's pair (status "0"/"1", condition "0"/"1"/"12") to the
    // chart window; an empty list removes its order marks.
    void SetChartOrderInfo();
    // One order appended to `list` as the chart's record when it passes the chart's filter;
    // always 1.
    int32_t SetOrderChartOrderList(std::vector<std::unique_ptr<CChartOrderInfo>>& list,
                                   const COrderInfo* order);
    // The same for a relay record, which the chart shows as neither changeable nor cancellable.
    int32_t SetOrderChartOrderList(std::vector<std::unique_ptr<CChartOrderInfo>>& list,
                                   const CRelayOrderInfo* order);
    // The positions of the chart's pair to the chart window, then the valuation prices started.
    void SetChartContractInfo();
    // While the chart shows marks: the latest prices asked of the gateway; the reply values the
    // positions at the prices of the chart's pair.
    void RequestValuationPrices();
    // The auto-scale button (13125, "自動スケール"): hides itself and gives the chart its
    // automatic Y scale back. Shown while the chart keeps a Y scale of the user's (WM_USER+99).
    static constexpr int32_t kIdAutoScale = 13125;
    void OnBnClickedButtonAutoScale();
    QWidget* AutoScaleButton() const;
    // The floating frame's place for the next screen, "right,top,left" on the screen, handed
    // over as "SCREEN_POS" with "OUTBOUND_FLAG" "1" while the order change opens; empty while
    // the frame is inside the main window.
    std::string OutboundScreenPos() const;
    // Starts or stops the price subscriptions of the valuation pair and its conversion pair.
    void RealSubscribeHyoka(bool start);
    // Values the chart's positions at one price of a pair (origin 0 cached, 1 live).
    void CalcHyokaSonekiKIN(const std::string& pair, const std::string& bid, const std::string& ask,
                            const std::string& referenceRate, int32_t origin);
    // The chart window's order messages (cancel, change, new orders, settle, cancel all, line
    // display toggles); nothing when the message is not one of them.
    std::optional<platform::MessageResult> OnChartOrderMessage(const platform::Message& message);
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;
    void OnChangeAutoNetting() override;
    // Repaints the valuation asked of the chart window since the form was made.
    int32_t ValuationRepaints() const;
    // The cancel requests waiting for their reply.
    int32_t PendingCancels() const;

    // --- the order and position display settings dialog (Scr3002PositionSetup.cpp,
    // orders/CPostionSetupDlg.h) ---
    static constexpr int32_t kIdPosset = 13124;
    // Button 13124 "注文・建玉設定": the dialog runs modally; after OK the records are applied.
    void OnBnClickedButtonPosset();
    // The current order-line and position-line records to the chart window; when the summary
    // bit changed, the position lines are built again. Then the chart is redrawn.
    void ApplyPositionSetup();
    // The dialog's "適用" (kPositionSetupApplyMessage): ApplyPositionSetup.
    std::optional<platform::MessageResult> OnPositionSetupMessage(const platform::Message& message);
    void GetPropertyPositionDisp(DORDERLINEPROP& order, DCONTRACTLINEPROP& position) const;
    // Stores both records as the current ones; m_bSummaryChanged tells whether the position-line
    // display bit 0x10 differs from the record it replaces. The chart is left alone.
    void SetPropertyPositionDisp(DORDERLINEPROP order, DCONTRACTLINEPROP position);
    int32_t m_bSummaryChanged = 0;
    QWidget* PossetButton() const;
    // How many times the position lines were built again by ApplyPositionSetup.
    int32_t PositionRebuilds() const { return m_nPositionRebuilds; }

private:
    void AddPositionSetupButton(platform::ui::ControlFactory& factory);
    void TakePositionSetupButton();
    QWidget* m_pPossetButton = nullptr;
    int32_t m_nPositionRebuilds = 0;

public:
    // --- printing and the saved trend-line manager (print/ChartPrint.cpp,
    // trend/Scr3002TrendHandle.cpp) ---
    static constexpr int32_t kIdPrint = 13126;
    // The print button: the chart's picture on one page of the printer the print dialog set up.
    void OnBnClickedButtonPrint();
    const scr3002::ChartPrintResult& LastPrint() const { return m_lastPrint; }
    // WM_USER+52 from the chart window: the saved trend-line manager runs on the form's trend
    // map under the key of the chart's pair and period.
    void OnTrendHandle();
    std::optional<platform::MessageResult> OnChartTrendMessage(const platform::Message& message);
    CTrendMap& TrendMap() { return m_trendMap; }

private:
    void AddPrintButton(platform::ui::ControlFactory& factory);
    scr3002::ChartPrintResult m_lastPrint;
    CTrendMap m_trendMap;  // the saved trend lines of every chart while the screen is open

public:
    // --- state, for the program's tests ---
    // The page texts of the history requests sent, in order.
    const std::vector<std::string>& SentPages() const { return m_sentPages; }
    bool IsLoading() const { return m_bLoading; }
    int32_t HeldBars() const { return m_bars.Count(); }
    // The from-date and from-time of the last completed load (for real time).
    const std::string& FromDate() const { return m_strFromDate; }
    const std::string& FromTime() const { return m_strFromTime; }
    void SetPair(const std::string& pair) { m_strCode = pair; }
    int32_t PriceSeries() const { return m_pCodeIndexInfo->m_nDataIndex; }
    int32_t VolumeSeries() const { return m_pCodeIndexInfo->m_nVolumeIndex; }
    CCanvas& Chart() { return m_wndChart; }
    QLineEdit* CountEdit() const { return m_pCountEdit; }
    platform::ui::SpinButton* CountSpin() const { return m_pCountSpin; }
    QComboBox* PeriodCombo() const { return m_pPeriod; }
    QComboBox* StyleCombo() const { return m_pStyle; }
    QComboBox* RateCombo() const { return m_pRate; }
    int32_t DisplayCount() const { return m_nDispCnt; }
    // How many times the display count was applied to the chart.
    int32_t CountApplications() const { return m_nCountApplied; }
    const std::string& Pair() const { return m_strCode; }
    int32_t Period() const { return m_nData; }
    int32_t ChartStyle() const { return m_nChartStyle; }
    bool RealReceived() const { return m_bRealReceived; }
    // Real-time entries applied to the chart since the form was made.
    int64_t AppliedRealData() const { return m_nAppliedReal; }
    // Real-time records of the running subscription the form took since it was made.
    int64_t HeardRealData() const { return m_nHeardReal; }
    const std::string& RealCode() const { return m_strRealCode; }
    std::size_t QueuedRealData() const { return m_realQueue.Size(); }
    int32_t LastClose() const { return m_nLastClose; }
    QWidget* InquiryButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The chart window's right and bottom edges follow the form's.
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnEnChangeEditCount();
    void ApplyCountToChart(int32_t count);
    void SetCountText(int32_t count);
    void PlaceChart();
    void ApplyInputFonts(int32_t entry);
    void ApplyThemeColours(int32_t theme);

    CCanvas m_wndChart;
    QComboBox* m_pCode = nullptr;
    QComboBox* m_pPeriod = nullptr;
    QComboBox* m_pRate = nullptr;
    QComboBox* m_pStyle = nullptr;
    QLineEdit* m_pCountEdit = nullptr;
    platform::ui::SpinButton* m_pCountSpin = nullptr;
    CKXButton* m_pInquiry = nullptr;
    CKXButton* m_pTecButton = nullptr;
    CKXButton* m_pSaveView = nullptr;
    CKXButton* m_pSaveTec = nullptr;
    platform::ui::DatePicker* m_pStartDate = nullptr;
    platform::ui::DatePicker* m_pEndDate = nullptr;
    std::string m_strEndDate;  // "%d/%02d/%02d", read from the end-date picker by each load
    std::string m_strToday;    // the server's date when the form was made
    // The end and today's dates from the server's clock (the form's construction).
    void InitEndDate();
    // The end-date picker's date becomes the load's end date.
    void TakeEndDate();
    bool m_bInitialUpdated = false;
    bool m_bChartLogLoaded = false;  // the chart log was loaded for this window
    bool m_bWritingCount = false;
    int32_t m_nDispCnt = 100;
    int32_t m_nCountApplied = 0;
    void RequestData(const std::string& page);
    void EndLoad();
    // A failed load: the "99994" text, then the end of the load.
    void FailLoad();
    void ShowErrorCode(const char* code);
    void ApplyRealQueue();
    void ApplyRealEntry(const scr3002::ChartRealData& entry, int32_t decimals);
    // Starts real time after a load: the newest-bar moment, the queue applied.
    void StartRealAfterLoad();
    // The kinds of the shown list after the price pane, each with its adder.
    void AddIndicators(bool tradePrice, int32_t data);
    const DJIPYOPROP* ItemOfKind(int32_t kind) const;
    // One moving-average family's used lines (0 price, 1 volume, 2 exponential).
    void AddMaFamily(int32_t family, int32_t source, int32_t pane);
    void AddBb();
    // The volume pane and bars, then the volume averages where they exist.
    void AddJipyoVol(bool tradePrice, int32_t data);
    void EnableInputs(bool enable);
    int32_t Decimals() const;
    // Empties the chart window on the way to a rebuild (or to an empty chart): with the keep
    // flag of the load its drawing tools are copied first, to be put back by PutKeptTools once
    // the new chart has its panes. A chart already emptied keeps the copies taken before.
    void EmptyChartForLoad();
    void PutKeptTools();
    bool m_bKeepTrend = false;
    int32_t m_nUpDown = 0;  // the price series' highest and lowest marks
    void ApplyUpDown();
    std::vector<CTrendInfo> m_keptTools;

    int32_t m_nChartStyle = 1;  // candles
    int32_t m_nData = 101;      // daily
    std::string m_strCode = "USD/JPY";
    std::string m_strRate = "買気配";
    std::string m_strFromDate;
    std::string m_strFromTime;
    scr3002::BarCollector m_bars;
    std::vector<std::string> m_sentPages;
    bool m_bLoading = false;
    std::unique_ptr<CODEINDEXINFO> m_pCodeIndexInfo = std::make_unique<CODEINDEXINFO>();
    // The records of the derived charts 1009 to 1012, made from the price series' look on first
    // use (the settings keep only those of 1005 to 1008).
    std::array<std::optional<DALLPROPNPARAM>, 4> m_otherDerived;
    int32_t m_nMaLinesAdded = 0;
    scr3002::ChartSettings m_settings;
    scr3002::CurrentChartSettings m_current;
    scr3002::ReserveChartSettings m_reserve;
    std::vector<std::string> m_arrChartTecName;
    std::vector<std::string> m_arrChartViewName;
    std::string m_strChartTecName;
    int32_t m_nSelChartView = -1;
    int32_t m_nSelChartTec = -1;
    // The view whose tools are put on the chart once its data are in (Scr3002Views.cpp).
    std::string m_strTrendListName;
    std::string m_strTrendListFile;
    int32_t m_nSkippedTrends = 0;
    std::string m_strLinkedPair;  // the rate board's pair of a screen opened with LINK_CURRENCY
    // The pair of the screen's link item "LINK_CURRENCY" into m_strCode when the screen was
    // opened with that parameter.
    void TakeLinkedPair();
    void InitialToolbarText(std::string_view text);
    void InitialToolbarCtrl();
    void LoadPendingTrendList();
    std::string m_strData = "日足";
    std::string m_strStyle = "ローソク足";

    // Real time.
    std::string m_strRealCode;
    std::string m_strRealPeriod;
    bool m_bRealReceived = false;
    bool m_bChartServiceStopped = false;
    QLabel* m_pNotCurrent = nullptr;
    bool m_bListening = false;
    int32_t m_nLastVolume = 0;
    int64_t m_nLastReply = 0;  // the newest bar's moment (RealMoment); 0 while a load runs
    bool m_bNoData = false;
    int32_t m_nLastClose = 0;
    int32_t m_nDataCount = 0;
    int64_t m_nAppliedReal = 0;
    int64_t m_nHeardReal = 0;
    scr3002::RealDataQueue m_realQueue;

    // Orders, positions, valuation and order actions (Scr3002Orders.cpp); shared so that the
    // state's type stays private to that file.
    struct OrderState;
    std::shared_ptr<OrderState> m_pOrders;
    OrderState& Orders();
    // The creator of the auto-scale button, and the button taken from the made form.
    static void AddOrderControlCreators(platform::ui::ControlFactory& factory);
    void TakeOrderControls();
    void RequestOrderStateHistory(const COrderInfo& order);
    // Cancels the order manager's order alone; its reply opens the receipt of the block's method.
    void SendCancel(const std::string& orderId);
    // One cancel request for the cancel-all list's selection (SelectCancelAll).
    void RequestCancelOrderAll();
    void SubmitCancel(const std::vector<COrderInfo*>& orders,
                      std::function<void(const ReplyOutcome&)> then);
};
