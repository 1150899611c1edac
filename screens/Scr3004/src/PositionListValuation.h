#pragma once
// The live valuation of the open-position list (screen "3004"): the valuation price ("評価価格")
// and the unrealised profit and loss ("評価損益") of every shown row, and the list's total profit,
// moved by the latest prices after a load and by each "price" notice of a held pair or of the
// yen pair that converts a held pair's profit.
//
// Prices are display texts with the pair's decimals; they are read as integers scaled by 10^d
// (bid, ask, execution prices) or 10^(d+1) (mid prices), and every profit goes through the
// position valuation of the business library (PositionValuation.h): formed in 128 bits and held
// to the 64-bit range, so a huge position never wraps.
//
// The list grid names each row's record in a hidden index column (the single view: the position,
// column 13; the summary view: the pair's summary, column 12 of its buy row), so a row keeps its
// record when the user sorts the list. The valuation keeps, per position, the execution price as
// an integer and the texts it showed last, so a notice rewrites only the cells that change.
//
// Notices count only once the latest prices of the current load were shown (Ready); a load
// makes the valuation not ready until then.
//
// UI thread only. Master records come from the registered master data (MasterDataLookup.h).

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceTick.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/prices/CPriceInfo.h"

class CKXGrid;

class PositionListValuation {
public:
    // Columns of the single view and of the summary view that the valuation reads and writes.
    static constexpr uint32_t kSingleSide = 4;
    static constexpr uint32_t kSinglePrice = 8;
    static constexpr uint32_t kSingleCurrency = 9;
    static constexpr uint32_t kSingleProfit = 10;
    static constexpr uint32_t kSingleIndex = 13;
    static constexpr uint32_t kSumPair = 1;
    static constexpr uint32_t kSumSide = 3;
    static constexpr uint32_t kSumAverage = 6;
    static constexpr uint32_t kSumPrice = 7;
    static constexpr uint32_t kSumCurrency = 8;
    static constexpr uint32_t kSumProfit = 9;
    static constexpr uint32_t kSumIndex = 12;

    // What the list shows now.
    struct View {
        CKXGrid* list = nullptr;
        CKXGrid* totals = nullptr;
        bool single = true;
        std::string currencyFilter;  // empty: every pair
        int32_t sideFilter = 0;      // 0 both, 3 buys, 1 sells
    };

    // After a fill of the list from set: remembers the view and the records, reads every
    // execution price once, and becomes not ready. The set must outlive the valuation's use of
    // it (the next Reset or Clear).
    void Reset(PositionSet* set, const View& view);
    // Forgets the records (the list was emptied or is being refilled).
    void Clear();

    bool Ready() const { return m_bReady; }

    // The latest-price reply of the current load: each record's valuation prices, then the
    // revaluation of the pairs it prices or converts. Makes the valuation ready.
    void ShowLatestPrices(const std::vector<CPriceInfo>& prices);
    // A "price" notice: ignored until ready and for a pair outside the currency filter, unless
    // it is the filter pair's conversion pair.
    void OnPriceTick(const PriceTick& tick);

    // The valuation price cells of the record's pair (bid for buys, ask for sells; a missing
    // price falls back to the trade price, then the settlement price).
    void ShowValuationPrice(const CPriceInfo& record, bool highlight);
    // Revalues for a new price of the pair (its own positions, or those it converts into yen).
    void UpdateValuation(const std::string& pair, const std::string& bid, const std::string& ask,
                         const std::string& mid);

private:
    struct Quote {
        int64_t bid = 0;
        int64_t ask = 0;
        int64_t mid = 0;
        int64_t midScale = 0;
        double midValue = 0;
    };
    void UpdateSingle(const std::string& pair, const std::string& mid, const Quote& quote,
                      int32_t decimals, int32_t tradeUnit);
    void UpdateSummary(const std::string& pair, const std::string& mid, const Quote& quote,
                       int32_t decimals, int32_t tradeUnit);
    // The record index written in a hidden index column, or -1.
    int32_t IndexAt(uint32_t row, uint32_t col) const;
    bool PairShown(const std::string& pair) const;
    void WriteTotalProfit(int64_t total);

    PositionSet* m_pSet = nullptr;
    View m_view;
    bool m_bReady = false;
    // Per position of the set: its execution price scaled by its pair's 10^d, the profit and
    // the valuation price its row shows.
    std::vector<int64_t> m_scaledExecution;
    std::vector<int64_t> m_shownProfit;
    std::vector<std::string> m_shownPrice;
    std::string m_shownTotal;
};
