// The chart screen's real time: the subscription of the pair and period, the records of the
// chart feed applied to the newest bar, the chart server's notices and the service's stops.

#include <QLabel>

#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "Scr3002/history/ChartPrice.h"
#include "Scr3002/history/EndDate.h"
#include "Scr3002Form.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/DaruChartConstants.h"
#include "varenda-tradeagent/DaruChartMessageUtil.h"
#include "varenda-tradeagent/DaruChartService.h"

namespace {

// Keeps the chart in step with the chart service. RealSubscribe registers the form for one code
// and period; accepted records pass from onRealDataReceived through onNoticeMessage into
// m_realQueue, and ApplyRealQueue draws them. m_nLastReply ties this together: zero means a
// history load is pending and entries wait, any other value is the moment of the newest bar.
// Service notices show errors, toggle a label or reload the chart, and RemoveVodavoZeverInfo ends
// the listening.
kxl::DaruChartService* ChartFeedOfAgent() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    return container != nullptr ? dynamic_cast<kxl::DaruChartService*>(container->getChartService())
                                : nullptr;
}

// Largest point count up to which a chart of m_nData 200 still widens its view with each new tick.
constexpr int32_t kTickGrowthLimit = 21;

}  // namespace

// Starting does not end an earlier subscription: it overwrites the remembered code and period, so
// call with false before switching. Stopping uses those remembered values, not the current
// selection, and ignores the date and time arguments.
void Scr3002Form::RealSubscribe(bool on, const std::string& fromDate, const std::string& fromTime) {
    if (m_strCode.empty())
        return;
    kxl::DaruChartService* service = ChartFeedOfAgent();
    if (service == nullptr)
        return;
    if (!on) {
        // An empty m_strRealCode means nothing is subscribed, which makes a repeated stop
        // harmless.
        if (m_strRealCode.empty())
            return;
        service->removeChartNoticeListener(this, "211", m_strRealCode);
        service->removeChartNoticeListener(this, "241", m_strRealCode);
        service->stopRealDataFor(m_strRealCode, m_strRealPeriod);
        m_strRealCode.clear();
        m_strRealPeriod.clear();
        m_bRealReceived = false;
        return;
    }
    const kxl::PriceKindEnum kind =
        m_strRate == "買気配" ? kxl::PRICE_KIND_QUOTE : kxl::PRICE_KIND_TRADE;
    const std::string code = service->getRequestCode(m_strCode, kind);
    const std::optional<scr3002::ChartPeriod> period = scr3002::PeriodOfData(m_nData);
    m_strRealCode = code;
    m_strRealPeriod = period ? std::string(period->code) : std::string();
    m_bRealReceived = false;
    service->addChartNoticeListener(this, "211", code);
    service->addChartNoticeListener(this, "241", code);
    // The failure is posted, so WindowProc shows the error after this call has returned. The
    // remembered code and listeners stay in place, and a later stop still removes them.
    if (!service->requestRealData(code, m_strRealPeriod, fromDate, fromTime))
        platform::MessageQueue::ui().post(GetSafeHwnd(), kRealServiceStopMessage, 0, 0);
}

void Scr3002Form::onRealDataReceived(kxl::ChartService*,
                                     const kxl::RefCountedPtr<kxl::ChartRealDataRecImpl>& record) {
    if (!record || !scr3002::AcceptRealRecord(record->getMessageType(), record->getPeriodType(),
                                              m_strRealPeriod))
        return;
    // Set only for records that pass the filter, because onServerNotice uses it to decide whether
    // ERR00201 is worth showing.
    m_bRealReceived = true;
    ++m_nHeardReal;
    scr3002::RealRecord texts{
        record->getSymbolCode(), record->getMessageType(), record->getPeriodType(),
        record->getTradeDate(),  record->getDataDate(),    record->getDataTime(),
        record->getOpenPrice(),  record->getHighPrice(),   record->getLowPrice(),
        record->getClosePrice(), record->getVolume(),      record->getCurrVolume()};
    onNoticeMessage(texts);
}

void Scr3002Form::onNoticeMessage(const scr3002::RealRecord& record) {
    if (record.symbol != m_strCode || (record.messageType != "211" && record.messageType != "241"))
        return;
    scr3002::RealPeriod period;
    period.data = m_nData;
    period.tradePrice = m_strRate == "約定値";
    // The axis is asked only when it holds bars and trade prices are charted. A need of 1 for the
    // record's trade date marks a new period, while 0 leaves the record in the bar already there.
    if (period.tradePrice && !m_bNoData && m_nDataCount > 0 &&
        (m_nData == 101 || m_nData == 107 || m_nData == 130)) {
        const int32_t tradeDate = std::atoi(record.tradeDate.c_str());
        CTimeDataCell& axis = m_wndChart.MainTimeDataCell();
        const int32_t need = m_nData == 101   ? axis.CalcuDayNeed(tradeDate)
                             : m_nData == 107 ? axis.CalcuWeekNeed(tradeDate)
                                              : axis.CalcuMonthNeed(tradeDate);
        period.newPeriod = need > 0;
    }
    std::optional<scr3002::ChartRealData> entry =
        scr3002::MakeRealData(record, period, m_nLastVolume);
    if (!entry)
        return;
    // Queue first, then test for a pending load, so that a record arriving during the load is kept
    // and the order of arrival holds.
    m_realQueue.Push(std::move(*entry));
    if (m_nLastReply == 0)
        return;  // a load is pending: the entry waits
    ApplyRealQueue();
}

void Scr3002Form::ApplyRealQueue() {
    if (m_nLastReply == 0 || m_realQueue.Size() == 0)
        return;
    // The whole queue is taken out before drawing, so no entry can be applied a second time by a
    // later call.
    std::deque<scr3002::ChartRealData> entries = m_realQueue.TakeAll();
    const int32_t decimals = Decimals();
    if (m_bNoData) {
        // The last history held no bars: the first record builds a chart of one bar.
        const scr3002::ChartRealData first = entries.front();
        entries.pop_front();
        const int64_t moment = scr3002::RealMoment(first.dataDate, first.dataTime, m_nData);
        if (!BuildChart(scr3002::OneBarOf(first, m_nData), m_nData, decimals, m_strCode)) {
            EnableInputs(true);
            return;
        }
        ++m_nAppliedReal;
        m_nDataCount = 1;
        m_bNoData = false;
        m_nLastClose = first.close;
        // Zero would read as a pending load and hold back all later entries, so a moment of 0 is
        // stored as 1.
        m_nLastReply = std::max<int64_t>(moment, 1);
        if (m_nData == 200) {
            SetCountText(1);
            ApplyCountToChart(1);
        }
    }
    for (const scr3002::ChartRealData& entry : entries)
        ApplyRealEntry(entry, decimals);
}

// Adds one entry to the chart: time first, then prices, then volume if that series exists. Without
// a price series the entry is dropped.
void Scr3002Form::ApplyRealEntry(const scr3002::ChartRealData& entry, int32_t decimals) {
    if (m_pCodeIndexInfo->m_nDataIndex < 0)
        return;
    const int64_t moment = scr3002::RealMoment(entry.dataDate, entry.dataTime, m_nData);
    // An equal moment passes, since several records may belong to the newest bar. With 900 held,
    // 899 is dropped and 900 is applied.
    if (moment < m_nLastReply)
        return;  // older than the newest bar held
    if (!scr3002::TakesRealTime(m_nData, m_strEndDate, m_strToday))
        return;  // a day, week or month chart that ends before today
    m_nLastReply = moment;
    const bool dayChart = m_nData == 101 || m_nData == 107 || m_nData == 130;
    // Day, week and month charts need only a date value. The others take date and time apart, and
    // the date base is set before the time that is counted on it.
    if (dayChart) {
        m_wndChart.AddRealTime(scr3002::RealDateValue(entry, m_nData));
    } else {
        m_wndChart.MainTimeDataCell().SetMinTodayBase(scr3002::RealDateValue(entry, m_nData));
        m_wndChart.AddRealTime(scr3002::RealTimeValue(entry, m_nData));
    }
    const int32_t prices[4] = {entry.open, entry.high, entry.low, entry.close};
    // The volume call below passes the same flag, so prices and volume of one entry are treated
    // alike: 1 for a bar, 0 otherwise.
    const int32_t replace = entry.isBar ? 1 : 0;
    m_wndChart.AddRealData(m_pCodeIndexInfo->m_nDataIndex, prices, 4, replace, 1);
    m_wndChart.SetCurrentValue(entry.close, scr3002::ChartPriceDivisor(decimals), 0, 0, 0, 0, 0, "",
                               decimals, 0, scr3002::kMissingPrice, scr3002::kMissingPrice);
    if (m_pCodeIndexInfo->m_nVolumeIndex >= 0)
        m_wndChart.AddRealData(m_pCodeIndexInfo->m_nVolumeIndex, &entry.volume, 1, replace, 0);
    m_nLastClose = entry.close;
    ++m_nAppliedReal;
    if (m_nData == 200) {
        // The first ticks fill the view one by one.
        const int32_t n = m_wndChart.MainTimeDataCell_GetDataCnt();
        // Runs only when the entry really added a point. With 4 counted and 5 on the axis, the
        // count and its text become 5; from 22 points on, the chosen count stays as it is.
        if (n <= kTickGrowthLimit && n > m_nDataCount) {
            m_nDataCount = n;
            SetCountText(n);
            ApplyCountToChart(n);
        }
    }
}

void Scr3002Form::onServerNotice(kxl::ChartService*,
                                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) {
    const std::string info = kxl::DaruChartMessageUtil::GetStringValue(
        message, kxl::DaruChartConstants::FLDNAME_INFO_NUM);
    // An empty or shorter text also fails this comparison, so notices without an ERR number are
    // ignored.
    if (info.compare(0, 3, "ERR") != 0)
        return;
    // ERR00201 is passed over only once a record has arrived for the current subscription; before
    // that it is shown. The other two are never shown.
    if ((info == "ERR00201" && m_bRealReceived) || info == "ERR00203" || info == "ERR00104")
        return;
    ShowErrorCode("99994");
}

void Scr3002Form::onChartServiceStopped(kxl::ChartService*, const kxl::ErrorInfo&) {
    m_bChartServiceStopped = true;
}

// The label is made on the first notice that data is not current and then reused, hidden or shown.
// As a child of m_wndChart it is deleted along with the chart by Qt.
void Scr3002Form::onChartDataCurrent(kxl::ChartService*, bool current) {
    if (current) {
        if (m_pNotCurrent != nullptr)
            m_pNotCurrent->hide();
        return;
    }
    if (m_pNotCurrent == nullptr) {
        // Red on white in either theme, so it stands out over any chart.
        m_pNotCurrent = new QLabel(QString::fromUtf8(kDataNotCurrentText), &m_wndChart);
        m_pNotCurrent->setStyleSheet(
            "QLabel { color: #c00000; background: #ffffff; border: 1px solid #c00000; "
            "padding: 2px 6px; font-weight: bold; }");
        m_pNotCurrent->adjustSize();
        m_pNotCurrent->move(8, 8);
    }
    m_pNotCurrent->show();
    // Raised each time, because sibling widgets created or raised since then could cover it.
    m_pNotCurrent->raise();
}

void Scr3002Form::onChartServiceStarted(kxl::ChartService*,
                                        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&) {
    // Reloads only after a stop was seen, and only when the form is set up and no load is running.
    // Otherwise just the flag is cleared.
    if (m_bChartServiceStopped && m_bInitialUpdated && !m_bLoading) {
        m_bChartServiceStopped = false;
        // The subscription went with the dropped connection; its listeners go now, so the new
        // one does not hear each record twice.
        RealSubscribe(false, "", "");
        SetChartData(m_nData, true);
        return;
    }
    m_bChartServiceStopped = false;
}

void Scr3002Form::onRealTimeServiceStarted() {
    if (m_bInitialUpdated && !m_bLoading)
        SetChartData(m_nData, true);
}

// Detaches the form from the service and must run while the form is still whole. Subscriptions end
// first, then requests and listeners; m_bListening keeps a second call from removing them again.
// The base class comes last.
void Scr3002Form::RemoveVodavoZeverInfo() {
    RealSubscribe(false, "", "");
    RealSubscribeHyoka(false);
    if (m_bListening) {
        if (kxl::ChartService* service = ChartFeedOfAgent()) {
            // A transfer still under way must not report to a form that is gone.
            service->cancelAsyncHistoricalRequestsByHandler(this);
            service->removeChartListener(this);
            service->removeChartNoticeListener(this, kxl::DaruChartConstants::MSGTYPE_ERROR_NOTICE,
                                               "");
        }
        m_bListening = false;
    }
    // Entries still waiting for a load are discarded, so none is drawn after the detachment.
    m_realQueue.Clear();
    CKXFormView::RemoveVodavoZeverInfo();
}

platform::MessageResult Scr3002Form::WindowProc(platform::Message& message) {
    if (message.message == kRealServiceStopMessage) {
        ShowErrorCode("99995");
        return platform::MessageResult(0);
    }
    // The handlers are tried in turn and the first one that returns a result ends the search. The
    // optional is tested, not its value, so a result of 0 still counts as handled; what nobody
    // takes goes to the base class.
    if (const std::optional<platform::MessageResult> handled = OnChartOrderMessage(message))
        return *handled;
    if (const std::optional<platform::MessageResult> handled = OnChartSwitchMessage(message))
        return *handled;
    if (const std::optional<platform::MessageResult> handled = OnChartSettingsMessage(message))
        return *handled;
    if (const std::optional<platform::MessageResult> handled = OnDerivedChartMessage(message))
        return *handled;
    if (const std::optional<platform::MessageResult> handled = OnChartTrendMessage(message))
        return *handled;
    if (const std::optional<platform::MessageResult> handled = OnPositionSetupMessage(message))
        return *handled;
    return CKXFormView::WindowProc(message);
}
