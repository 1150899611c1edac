#pragma once
// The valuation of the positions on the chart, kept current from live prices.
//
// The valuation pair is the chart's pair at the last position build; a pair quoted in another
// currency than yen also has a conversion pair (that currency + "/JPY") whose live reference
// rate replaces the conversion rate text. A price of the valuation pair values every position
// record of the chart's marks in place: (bid - execution price) x lots for a buy, (execution
// price - ask) x lots for a sell, in integer prices of the pair's decimals, times the trade unit
// over 10^d (64-bit, truncated toward zero), converted to yen for a non-yen quote. A conversion
// pair's rate is taken only once a price of the valuation pair has arrived.
//
// Layer: model. Qt-free, built into Scr3002-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <string_view>

struct CPositionArray;
struct tagMASTER_INFO;

namespace scr3002 {

class ChartValuation {
public:
    // The position-line display bits that make a valued record repaint the chart: lines shown
    // (0x01) and profit/loss icons shown (0x20).
    static constexpr uint32_t kRepaintBits = 0x01 | 0x20;

    // Clears the pairs and rates (at the start of every position build).
    void Clear();
    // The first non-yen position's conversion data: its quote currency, conversion rate text
    // and stored rate value.
    void SetConversion(const std::string& quoteCurrency, const std::string& rateText, double rate);
    void SetValuationPair(const std::string& pair) { m_strHyokaCode1 = pair; }

    // One price of `pair` (bid, ask and reference rate as texts). `master` is the pair's master
    // record (nothing happens without it); `conversionMaster` the conversion pair's (no yen
    // conversion without it). Returns how many records took a new value.
    int32_t Apply(CPositionArray& marks, const std::string& pair, std::string_view bid,
                  std::string_view ask, std::string_view referenceRate,
                  const tagMASTER_INFO* master, const tagMASTER_INFO* conversionMaster);

    // Whether `valued` new values call for a repaint under the position-line display bits.
    static bool NeedsRepaint(int32_t valued, uint32_t positionBits) {
        return valued > 0 && (positionBits & kRepaintBits) == kRepaintBits;
    }

    const std::string& ValuationPair() const { return m_strHyokaCode1; }
    const std::string& ConversionPair() const { return m_strHyokaCode2; }
    const std::string& ConversionRate() const { return m_strHyokaRate; }
    double ValuationRate() const { return m_dHyokaRate; }

private:
    std::string m_strHyokaCode1;
    std::string m_strHyokaCode2;
    std::string m_strHyokaRate;
    double m_dHyokaRate = 0.0;
};

}  // namespace scr3002
