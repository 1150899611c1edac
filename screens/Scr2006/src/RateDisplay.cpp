/*
 * Holds the latest quote of one pair and writes it to the rate buttons, the spread and the high
 * and low figures. SetQuote just stores the texts; Fill shows them, or blanks when the stopped
 * flag is set, so the flag has to be set before Fill is called. The stored texts survive a stop,
 * while Clear drops them.
 */
#include "RateDisplay.h"

#include <utility>

#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "QuickOrderMath.h"
#include "QuickRateButton.h"

namespace {

constexpr const char* kHighPrefix = "高値 : ";
constexpr const char* kLowSuffix = " : 安値";

}  // namespace

void RateDisplay::SetQuote(std::string bid, std::string bidAmount, std::string ask,
                           std::string askAmount) {
    m_strBid = std::move(bid);
    m_strBidAmount = std::move(bidAmount);
    m_strAsk = std::move(ask);
    m_strAskAmount = std::move(askAmount);
}

void RateDisplay::Fill(bool reset) {
    const bool blank = m_bStopped;
    const std::string empty;
    // SetInit forgets each button's earlier price, so the price written next has nothing to rise
    // or fall against.
    if (reset) {
        for (QuickRateButton* button : {m_f.bidAmount, m_f.bid, m_f.askAmount, m_f.ask})
            button->SetInit(0);
    }
    m_f.bidAmount->SetBidAskSize(blank ? empty : m_strBid, blank ? empty : m_strBidAmount);
    m_f.bid->SetBidAsk(blank ? empty : m_strBid);
    m_f.askAmount->SetBidAskSize(blank ? empty : m_strAsk, blank ? empty : m_strAskAmount);
    m_f.ask->SetBidAsk(blank ? empty : m_strAsk);
    UpdateSpread();
}

void RateDisplay::UpdateSpread() {
    // The spread is worked out from the stored quote and not from the blanked buttons, so a stop
    // needs its own branch here.
    if (m_bStopped) {
        m_f.spread->SetSpread("-");
        return;
    }
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(m_pair);
    m_f.spread->SetSpread(QuickSpreadText(master, m_strBid, m_strAsk));
}

void RateDisplay::Clear() {
    m_strBid.clear();
    m_strAsk.clear();
    m_strBidAmount.clear();
    m_strAskAmount.clear();
    for (QuickRateButton* button : {m_f.bidAmount, m_f.bid, m_f.askAmount, m_f.ask})
        button->SetInit(0);
    m_f.bidAmount->SetBidAskSize("", "");
    m_f.bid->SetBidAsk("");
    m_f.askAmount->SetBidAskSize("", "");
    m_f.ask->SetBidAsk("");
    m_f.spread->SetSpread("-");
}

void RateDisplay::SetHighLow(std::string high, std::string low, bool commas) {
    m_strHigh = std::move(high);
    m_strLow = std::move(low);
    ShowHighLow(m_strHigh, m_strLow, commas);
}

void RateDisplay::ClearHighLow() {
    // Leaves the bare captions "高値 : " and " : 安値"; with commas false the empty texts do not go
    // through GetCommaString.
    SetHighLow(std::string(), std::string(), false);
}

void RateDisplay::ShowHighLow(const std::string& high, const std::string& low, bool commas) {
    // Every trade-price notice comes here: a figure that did not move is not repainted.
    const auto show = [](CKXStatic* figure, const std::string& text) {
        if (figure->GetWindowText() != text)
            figure->SetWindowText(text);
    };
    show(m_f.high, kHighPrefix + (commas ? GetCommaString(high) : high));
    show(m_f.low, (commas ? GetCommaString(low) : low) + kLowSuffix);
}

const std::string& RateDisplay::HighText() const {
    // The text as shown, caption included, such as "高値 : 150.25".
    return m_f.high->GetWindowText();
}

const std::string& RateDisplay::LowText() const {
    return m_f.low->GetWindowText();
}
