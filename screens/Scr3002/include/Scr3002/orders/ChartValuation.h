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
// What a price needs of each record (where it is, its side, its execution price in steps and
// its lots times the trade unit's steps) is read once into a flat table and kept while the marks'
// revision, the array and the pair's decimals and trade unit stay the same, so a price walks the
// table instead of every mark's records and texts. Marks the chartmarks functions never changed
// (revision 0) are read again at every price.
//
// Layer: model. Qt-free, built into Scr3002-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CChartContractInfo;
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
    // One position record as a price values it.
    struct Slot {
        CChartContractInfo* record;
        int64_t execution;  // the execution price in steps of the pair's decimals
        int64_t units;      // lots x trade units per step; 0: valued the general way
        int32_t lots;
        bool buy;
    };
    // The slots of `marks` for `master`'s decimals and trade unit, read again when they changed.
    const std::vector<Slot>& SlotsFor(const CPositionArray& marks, const tagMASTER_INFO& master);

    std::vector<Slot> m_slots;
    const CPositionArray* m_pSlotsMarks = nullptr;
    uint64_t m_nSlotsRevision = 0;
    std::size_t m_nSlotsMarkCount = 0;
    int32_t m_nSlotsDecimals = -1;
    int32_t m_nSlotsTradeUnit = 0;

    std::string m_strHyokaCode1;
    std::string m_strHyokaCode2;
    std::string m_strHyokaRate;
    double m_dHyokaRate = 0.0;
};

}  // namespace scr3002
