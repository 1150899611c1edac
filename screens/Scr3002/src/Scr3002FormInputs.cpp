// The chart screen's inputs: the period, style, price-kind and pair lists, the inquiry button,
// the end date of day, week and month charts, the link data that names a pair, and the first
// load of an opened screen.

#include <QComboBox>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "Scr3002/history/EndDate.h"
#include "Scr3002/views/ToolbarText.h"
#include "Scr3002Form.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/WindowOps.h"

namespace {

std::string TrimmedText(const QComboBox* combo) {
    return combo->currentText().trimmed().toStdString();
}

// Takes the first entry whose trimmed text is equal. When none matches, the current selection
// stays as it was.
void SelectTrimmed(QComboBox* combo, const std::string& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).trimmed().toStdString() == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// The server's date ("%d/%02d/%02d"); the machine's while no server time is known.
std::string ServerDateText() {
    const CKXDateTime now =
        MasterManager() != nullptr ? MasterManager()->GetServerTime() : CKXDateTime::Now();
    return scr3002::EndDateText({now.GetYear(), now.GetMonth(), now.GetDay()});
}

}  // namespace

QWidget* Scr3002Form::InquiryButton() const {
    return m_pInquiry;
}

void Scr3002Form::InitEndDate() {
    m_strToday = ServerDateText();
    m_strEndDate = m_strToday;
}

// Moves only the date picker; m_strEndDate keeps its value until TakeEndDate reads the picker
// back. A false result means the text gave no date and the picker was left alone.
bool Scr3002Form::SetEndDate(const std::string& text) {
    const std::optional<scr3002::CalendarDate> date = scr3002::EndDateOf(text);
    if (!date)
        return false;
    const QDate day(date->year, date->month, date->day);
    // QDate checks the numbers against the calendar: year 2023, month 2, day 30 is invalid and
    // stops here.
    if (!day.isValid())
        return false;
    m_pEndDate->setDate(day);
    return true;
}

void Scr3002Form::TakeEndDate() {
    const QDate day = m_pEndDate->date();
    m_strEndDate = scr3002::EndDateText({day.year(), day.month(), day.day()});
}

// Works from m_nData, so callers store the new period before calling. A period without its own end
// date is put back to the server's date, and both pickers are then locked.
void Scr3002Form::UpdateDateTimeStatus() {
    const bool ownEndDate = scr3002::PeriodHasEndDate(m_nData);
    if (!ownEndDate)
        SetEndDate(ServerDateText());
    m_pStartDate->setEnabled(ownEndDate);
    m_pEndDate->setEnabled(ownEndDate);
}

bool Scr3002Form::LoadScreenData(const std::string& iniPath, const std::string& section) {
    // The toolbar starts on its defaults; the screen data's view gives the settings.
    m_strData = "日足";
    // Each list text is stored together with its number, because the change handlers compare a new
    // choice with these members to tell whether anything changed.
    m_nData = 101;
    m_strStyle = "ローソク足";
    m_nChartStyle = 1;
    m_strRate = "買気配";
    // The pair search below compares with m_strCode, so a linked pair has to be taken before it.
    TakeLinkedPair();
    SelectTrimmed(m_pPeriod, m_strData);
    UpdateDateTimeStatus();
    SelectTrimmed(m_pStyle, m_strStyle);
    SelectTrimmed(m_pRate, m_strRate);
    // Pairs are matched by the entry's data, not by its visible text. Without a match the list
    // keeps its selection.
    for (int i = 0; i < m_pCode->count(); ++i) {
        if (m_pCode->itemData(i).toString().toStdString() == m_strCode) {
            m_pCode->setCurrentIndex(i);
            break;
        }
    }
    LoadViewOfScreenData(iniPath, section);
    SetChartData(m_nData);
    return true;
}

void Scr3002Form::OnOpenScreenAfter() {
    CKXFormView::OnOpenScreenAfter();
    std::string pos;
    GetLinkDataItem("SCREEN_POS", pos);
    QWidget* frame = GetParentWnd();
    if (frame != nullptr && !pos.empty()) {
        // The position is "x,y": for "120,45" atoi stops at the comma and gives 120, and the text
        // after the comma gives 45. Without a comma y is 0.
        const std::size_t comma = pos.find(',');
        const int32_t x = std::atoi(pos.c_str());
        const int32_t y = comma == std::string::npos ? 0 : std::atoi(pos.c_str() + comma + 1);
        platform::ui::MoveWindowPosition(frame, {x, y});
    }
    ChangeMainTabLabel();
}

void Scr3002Form::OnChangeDesktopMode() {
    ChangeMainTabLabel();
}

void Scr3002Form::ChangeMainTabLabel() {
    SetMainTabLabel(GetParentWnd(), "[" + m_strCode + " " + TrimmedText(m_pPeriod) + "]", 1);
}

void Scr3002Form::OnSelchangeComboData() {
    m_pInquiry->setFocus();
    const std::string text = TrimmedText(m_pPeriod);
    if (text == m_strData)
        return;
    m_strData = text;
    ChangeMainTabLabel();
    const std::optional<scr3002::ChartPeriod> period = scr3002::PeriodOfText(text);
    const int32_t data = period ? period->data : -1;
    if (data == m_nData)
        return;
    // The period being left is kept, because the style choice below depends on it as well as on
    // the new one.
    const int32_t old = m_nData;
    m_nData = data;
    UpdateDateTimeStatus();
    // Period 200 is drawn as a line (style 0), and leaving it brings back candles (style 1), not
    // the style used before. Going from 101 with style 2 to 200 and back to 101 therefore ends
    // with style 1.
    if (data == 200 && m_nChartStyle != 0) {
        m_nChartStyle = 0;
        m_strStyle = "ラインチャート";
        SelectTrimmed(m_pStyle, m_strStyle);
    } else if (old == 200 && m_nChartStyle != 1) {
        m_nChartStyle = 1;
        m_strStyle = "ローソク足";
        SelectTrimmed(m_pStyle, m_strStyle);
    }
    // Before the first update only the members and controls change; no chart data is asked for
    // yet.
    if (m_bInitialUpdated)
        SetChartData(m_nData, true);
}

void Scr3002Form::OnSelchangeComboStyle() {
    m_pInquiry->setFocus();
    m_strStyle = TrimmedText(m_pStyle);
    // A negative number means the text is no known style, and the last style number then stays in
    // force.
    if (const int32_t style = scr3002::ChartStyleOf(m_strStyle); style >= 0)
        m_nChartStyle = style;
    SetChartData(m_nData, true);
}

void Scr3002Form::OnCbnSelchangeComboRate() {
    m_pInquiry->setFocus();
    const std::string text = TrimmedText(m_pRate);
    if (text == m_strRate)
        return;
    m_strRate = text;
    SetChartData(m_nData, true);
}

void Scr3002Form::OnBnClickedButtonSyoukai() {
    SetChartData(m_nData, true);
}

void Scr3002Form::OnSelchangeCodeCombo(const std::string& pair) {
    if (pair == m_strCode)
        return;
    m_pInquiry->setFocus();
    // The old pair's real time is ended while m_strCode still names it. The queue is emptied next,
    // so that entries waiting for the old pair do not reach the new pair's chart.
    RealSubscribe(false, "", "");
    m_realQueue.Clear();
    m_nLastReply = 0;
    // Only the first seven characters are kept, which is the length of a code such as "USD/JPY".
    m_strCode = pair.substr(0, 7);
    ChangeMainTabLabel();
    if (m_bInitialUpdated)
        SetChartData(m_nData);
}

// Two keys only refresh the order or position marks. With other keys the item's text names a new
// pair, and a missing or empty text leaves the chart as it is.
void Scr3002Form::OnLinkDataEvent(const std::string& key) {
    if (key == "LINK_ORDER_INFO_REAL") {
        SetChartOrderInfo();
        return;
    }
    if (key == "LINK_POSITION_INFO_REAL") {
        SetChartContractInfo();
        return;
    }
    std::string text;
    if (!GetLinkDataItem(key, text) || text.empty())
        return;
    RealSubscribe(false, "", "");
    m_strCode = text.substr(0, 7);
    SetChartData(m_nData, true);
}
