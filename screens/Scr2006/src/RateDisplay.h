#pragma once
// The rate panel's price figures: the bid and ask with their quoted amounts on the four rate
// buttons, the spread between them, and the day's high and low. It keeps the latest texts of the
// panel's pair and writes them into the panel's controls, which the panel creates and owns.
//
// While the real-time service is stopped the buttons show no price and the spread "-": the
// prices they would show could be stale. A high or low that did not move is not written again,
// so every trade-price notice does not repaint them. UI thread only.

#include <string>

class CKXStatic;
class QuickRateButton;

class RateDisplay {
public:
    struct Figures {
        QuickRateButton* bidAmount = nullptr;
        QuickRateButton* bid = nullptr;
        QuickRateButton* askAmount = nullptr;
        QuickRateButton* ask = nullptr;
        QuickRateButton* spread = nullptr;
        CKXStatic* high = nullptr;
        CKXStatic* low = nullptr;
    };

    // pair: the panel's pair (its master record gives the spread's decimals); it outlives this.
    explicit RateDisplay(const std::string& pair) : m_pair(pair) {}
    void Attach(const Figures& figures) { m_f = figures; }

    // The latest quote of the pair, written by Fill.
    void SetQuote(std::string bid, std::string bidAmount, std::string ask, std::string askAmount);
    // Writes the quote into the buttons and the spread; reset first sets the buttons' direction
    // back to unchanged.
    void Fill(bool reset);
    // Forgets the quote and shows none.
    void Clear();
    // The day's high and low, shown with thousands separators when commas.
    void SetHighLow(std::string high, std::string low, bool commas);
    void ClearHighLow();

    void SetStopped(bool stopped) { m_bStopped = stopped; }
    bool IsStopped() const { return m_bStopped; }

    const std::string& Bid() const { return m_strBid; }
    const std::string& Ask() const { return m_strAsk; }
    const std::string& HighText() const;
    const std::string& LowText() const;

private:
    void ShowHighLow(const std::string& high, const std::string& low, bool commas);
    void UpdateSpread();

    const std::string& m_pair;
    Figures m_f;
    std::string m_strBid, m_strBidAmount, m_strAsk, m_strAskAmount, m_strHigh, m_strLow;
    bool m_bStopped = false;
};
