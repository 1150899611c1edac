/*
 * Revalues the open-position list as prices move. Reset takes the record set and the view after a
 * fill, ShowLatestPrices applies the first prices and opens the gate for OnPriceTick, and both
 * feed ShowValuationPrice and then UpdateValuation, which branches into the single or the summary
 * view. A price acts in two ways: on rows of its own pair it gives a new profit, on rows whose
 * quote currency it converts into yen it only rescales the profit already held. The records in the
 * set are updated along with the cells.
 */
#include "PositionListValuation.h"

#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"

namespace {

constexpr const char* kBuyText3004 = "買";
constexpr const char* kSellText3004 = "売";

bool IsBuy(const CPositionData& position) {
    return position.buySellType == "3";
}

// The length test comes first because size() - 3 would wrap round for a shorter text.
bool EndsWithJpy(const std::string& pair) {
    return pair.size() >= 3 && pair.compare(pair.size() - 3, 3, "JPY") == 0;
}

// "USD" gives "USD/JPY"; an empty quote currency gives an empty text, which the callers read as no
// conversion.
std::string ConversionPairOf3004(const std::string& quoteCurrency) {
    return quoteCurrency.empty() ? std::string() : quoteCurrency + "/JPY";
}

std::string CurrencyText(const std::string& quoteCurrency, const std::string& rate) {
    return quoteCurrency + "[" + rate + "]";
}

// The first of the texts that holds a price ("-" and "" hold none).
std::string FirstPrice(const std::string& a, const std::string& b, const std::string& c) {
    for (const std::string* text : {&a, &b, &c}) {
        if (!text->empty() && *text != "-")
            return *text;
    }
    return c;
}

// "-" and an empty cell both read as 0, so rows without a profit add nothing to the total.
int64_t ProfitNumber(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

// The three vectors run parallel to set->positions, and the index column of the single view
// addresses them. With a null set they are left empty.
void PositionListValuation::Reset(PositionSet* set, const View& view) {
    m_pSet = set;
    m_view = view;
    m_bReady = false;
    // Forgetting the last total makes the next WriteTotalProfit write its cell even when the
    // number is the same.
    m_shownTotal.clear();
    const std::size_t count = set ? set->positions.size() : 0;
    m_scaledExecution.assign(count, 0);
    m_shownProfit.assign(count, 0);
    m_shownPrice.assign(count, std::string());
    const IMasterDataLookup& master = MasterDataLookup();
    for (std::size_t i = 0; i < count; ++i) {
        const CPositionData& position = *set->positions[i];
        const tagMASTER_INFO* info = master.FindCurrencyInfo(position.currencyPair);
        m_scaledExecution[i] = info ? ScaledRate(position.executionPrice, info->priceDecimals) : 0;
        // Starts from the profit that FillSingle has just written in the cell, so the first
        // revaluation can tell whether the cell must change.
        m_shownProfit[i] = position.baseSpotPl;
    }
}

void PositionListValuation::Clear() {
    Reset(nullptr, View{});
}

bool PositionListValuation::PairShown(const std::string& pair) const {
    return m_view.currencyFilter.empty() || m_view.currencyFilter == pair;
}

// An empty cell, as in the unused rows at the end, gives -1. The callers still check the index
// against the size of the set.
int32_t PositionListValuation::IndexAt(uint32_t row, uint32_t col) const {
    const std::string text = m_view.list->GetCellValue(row, col);
    if (text.empty())
        return -1;
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

void PositionListValuation::WriteTotalProfit(int64_t total) {
    std::string text = std::to_string(total);
    if (text == m_shownTotal || m_view.totals == nullptr)
        return;
    m_view.totals->SetCellValue(0, 6, text, false);
    m_shownTotal = std::move(text);
}

void PositionListValuation::ShowLatestPrices(const std::vector<CPriceInfo>& prices) {
    if (m_pSet == nullptr || m_view.list == nullptr)
        return;
    ScopedGridUpdateLock hold(*m_view.list);
    for (const CPriceInfo& record : prices) {
        ShowValuationPrice(record, false);
        bool priced = false;
        // Revaluation walks the whole list, so it is skipped for a pair that is neither held nor
        // the conversion pair of a held one.
        for (const auto& sum : m_pSet->sums) {
            priced = priced || sum->currencyPair == record.currencyPair ||
                     ConversionPairOf3004(sum->quoteCurrency) == record.currencyPair;
        }
        if (priced) {
            UpdateValuation(record.currencyPair, record.bidStreamingPrice, record.askStreamingPrice,
                            CalcMidPrice(record.currencyPair, record.bidStreamingPrice,
                                         record.askStreamingPrice));
        }
    }
    // Set even when the reply held no records, so ticks are accepted from here on.
    m_bReady = true;
}

void PositionListValuation::OnPriceTick(const PriceTick& tick) {
    if (!m_bReady || m_pSet == nullptr || tick.topic != PriceTopic::Quote)
        return;
    // A price the notice lacks is an empty text here.
    const std::string bid = tick.bid.present ? tick.bid.text : std::string();
    const std::string ask = tick.ask.present ? tick.ask.text : std::string();
    const std::string& filter = m_view.currencyFilter;
    std::string filterConversion;
    // For the filter "EUR/USD" the last three characters give "USD" and so the conversion pair
    // "USD/JPY"; a filter ending in JPY needs none.
    if (!filter.empty() && !EndsWithJpy(filter))
        filterConversion = ConversionPairOf3004(filter.substr(filter.size() - 3));
    const bool own = PairShown(tick.pair);
    if (!own && filterConversion != tick.pair)
        return;
    // The list pointer is not tested here because m_bReady becomes true only in ShowLatestPrices,
    // after its own null test, and Reset takes it back.
    ScopedGridUpdateLock hold(*m_view.list);
    if (own) {
        CPriceInfo record;
        record.currencyPair = tick.pair;
        record.bidStreamingPrice = bid;
        record.askStreamingPrice = ask;
        // The "-" in both fallbacks makes FirstPrice give "-" for a side the tick has no price
        // for, instead of an empty cell.
        record.tradePrice = "-";
        record.settlementPrice = "-";
        ShowValuationPrice(record, true);
    }
    UpdateValuation(tick.pair, bid, ask, tick.mid);
}

void PositionListValuation::ShowValuationPrice(const CPriceInfo& record, bool highlight) {
    if (m_pSet == nullptr || m_view.list == nullptr)
        return;
    const std::string bid =
        FirstPrice(record.bidStreamingPrice, record.tradePrice, record.settlementPrice);
    const std::string ask =
        FirstPrice(record.askStreamingPrice, record.tradePrice, record.settlementPrice);
    CKXGrid& grid = *m_view.list;
    const int rows = grid.GetBodyRows();
    if (m_view.single) {
        for (int row = 0; row < rows; ++row) {
            const int32_t index = IndexAt(row, kSingleIndex);
            if (index < 0 || static_cast<std::size_t>(index) >= m_pSet->positions.size())
                continue;
            const CPositionData& position = *m_pSet->positions[index];
            if (position.currencyPair != record.currencyPair)
                continue;
            const std::string& price = IsBuy(position) ? bid : ask;
            if (m_shownPrice[index] == price)
                continue;
            grid.SetCellValue(row, kSinglePrice, price, highlight);
            m_shownPrice[index] = price;
        }
        return;
    }
    for (int row = 0; row + 1 < rows; row += 3) {
        if (grid.GetCellValue(row, kSumPair) != record.currencyPair)
            continue;
        // FillSummary writes "-" as the average of a side that is filtered out or has no position,
        // so such a side gets "-" as its price too.
        const bool buyPriced = grid.GetCellValue(row, kSumSide) == kBuyText3004 &&
                               grid.GetCellValue(row, kSumAverage) != "-";
        grid.SetCellValue(row, kSumPrice, buyPriced ? bid : "-", highlight);
        const bool sellPriced = grid.GetCellValue(row + 1, kSumSide) == kSellText3004 &&
                                grid.GetCellValue(row + 1, kSumAverage) != "-";
        grid.SetCellValue(row + 1, kSumPrice, sellPriced ? ask : "-", highlight);
    }
}

void PositionListValuation::UpdateValuation(const std::string& pair, const std::string& bid,
                                            const std::string& ask, const std::string& mid) {
    if (m_pSet == nullptr || m_view.list == nullptr)
        return;
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(pair);
    if (info == nullptr)
        return;
    const int32_t d = info->priceDecimals;
    Quote quote;
    quote.bid = ScaledRate(bid, d);
    quote.ask = ScaledRate(ask, d);
    // The middle of two prices can need one digit more than they have: with d = 3, bid 150.123 and
    // ask 150.124 have the middle 150.1235, read as 1501235 with a midScale of 10000.
    quote.mid = ScaledRate(mid, d + 1);
    quote.midScale = PowerOfTen(d + 1);
    quote.midValue = std::atof(mid.c_str());
    if (m_view.single)
        UpdateSingle(pair, mid, quote, d, info->tradeUnitValue);
    else
        UpdateSummary(pair, mid, quote, d, info->tradeUnitValue);
}

// Walks all rows although the price may touch only some, because the total is built anew from the
// profit of every row, changed or not.
void PositionListValuation::UpdateSingle(const std::string& pair, const std::string& mid,
                                         const Quote& quote, int32_t decimals, int32_t tradeUnit) {
    CKXGrid& grid = *m_view.list;
    const IMasterDataLookup& master = MasterDataLookup();
    const int64_t scale = PowerOfTen(decimals);
    const int rows = grid.GetBodyRows();
    int64_t sum = 0;
    for (int row = 0; row < rows; ++row) {
        const int32_t index = IndexAt(row, kSingleIndex);
        if (index < 0 || static_cast<std::size_t>(index) >= m_pSet->positions.size())
            continue;
        CPositionData& position = *m_pSet->positions[index];
        const std::string conversionPair = ConversionPairOf3004(position.quoteCurrency);
        int64_t& shown = m_shownProfit[index];
        int64_t profit = shown;
        if (position.currencyPair == pair) {
            if (quote.mid != 0)
                position.valuationRate = quote.midValue;
            const bool buy = IsBuy(position);
            const int64_t price = buy ? quote.bid : quote.ask;
            // A price of 0 keeps the old profit rather than valuing the position at 0.
            if (price != 0) {
                position.baseSpotPl =
                    PositionProfitAt(price, m_scaledExecution[index], position.noSettledAmount,
                                     tradeUnit, scale, buy);
                profit = position.baseSpotPl;
                // Without a conversion pair or its master record the profit is shown unconverted.
                if (const tagMASTER_INFO* conversion =
                        conversionPair.empty() ? nullptr : master.FindCurrencyInfo(conversionPair))
                    profit = CalcKessaiTsukaHyokaSonekiKIN_Imp(&position, conversion);
            }
        } else if (!conversionPair.empty() && conversionPair == pair && quote.mid != 0) {
            // Must be worked out before the new rate is stored below; afterwards the two texts
            // would be equal and the profit would never be rescaled. A position whose
            // valuationRate is still 0 gets only the new rate text.
            const bool rescale =
                mid != position.conversionPriceToBaseCurrency && position.valuationRate != 0;
            if (mid != position.conversionPriceToBaseCurrency) {
                position.conversionPriceToBaseCurrency = mid;
                grid.SetCellValue(row, kSingleCurrency, CurrencyText(position.quoteCurrency, mid),
                                  false);
            }
            if (rescale) {
                // baseSpotPl is multiplied by the yen rate here, so it must hold the unconverted
                // amount: 100 at a mid of 150.1235 is 100 x 1501235 / 10000 = 15012.35, rounded to
                // 15012. The result is not stored back in baseSpotPl, so the next rate starts from
                // the same base.
                profit = MulDivRoundHalfAway(position.baseSpotPl, quote.mid, quote.midScale);
            }
        }
        // shown is a reference into m_shownProfit, so the assignment below keeps the remembered
        // value in step with the cell.
        if (profit != shown) {
            grid.SetCellValue(row, kSingleProfit, std::to_string(profit), false);
            shown = profit;
        }
        sum = AddSaturating(sum, profit);
    }
    WriteTotalProfit(sum);
}

// Brings the summaries and their positions up to date whatever the side filter is; the filter
// decides only which cells are written and what the total row shows.
void PositionListValuation::UpdateSummary(const std::string& pair, const std::string& mid,
                                          const Quote& quote, int32_t decimals, int32_t tradeUnit) {
    CKXGrid& grid = *m_view.list;
    const IMasterDataLookup& master = MasterDataLookup();
    const int64_t scale = PowerOfTen(decimals);
    const int32_t side = m_view.sideFilter;
    const bool showBuys = side == 0 || side == 3;
    const bool showSells = side == 0 || side == 1;
    const int rows = grid.GetBodyRows();
    const auto sideProfit = [&](CPositionSumData& sum) {
        return side == 3 ? sum.buySpotPl : side == 1 ? sum.sellSpotPl : sum.totalSpotPl;
    };
    const auto writeProfits = [&](uint32_t row, CPositionSumData& sum) {
        // A side that is empty or filtered out keeps the "-" from the fill; the total row is
        // written in either case.
        if (!sum.buyPositions.empty() && showBuys)
            grid.SetCellValue(row, kSumProfit, std::to_string(sum.buySpotPl), false);
        if (!sum.sellPositions.empty() && showSells)
            grid.SetCellValue(row + 1, kSumProfit, std::to_string(sum.sellSpotPl), false);
        grid.SetCellValue(row + 2, kSumProfit, std::to_string(sideProfit(sum)), false);
    };
    const auto writeCurrency = [&](uint32_t row, CPositionSumData& sum) {
        const std::string text = CurrencyText(sum.quoteCurrency, sum.conversionPriceToBaseCurrency);
        if (!sum.buyPositions.empty() && showBuys)
            grid.SetCellValue(row, kSumCurrency, text, false);
        if (!sum.sellPositions.empty() && showSells)
            grid.SetCellValue(row + 1, kSumCurrency, text, false);
    };
    for (int row = 0; row + 2 < rows; row += 3) {
        const int32_t index = IndexAt(row, kSumIndex);
        if (index < 0 || static_cast<std::size_t>(index) >= m_pSet->sums.size())
            continue;
        CPositionSumData& sum = *m_pSet->sums[index];
        const std::string conversionPair = ConversionPairOf3004(sum.quoteCurrency);
        if (sum.currencyPair == pair) {
            if (quote.mid != 0)
                sum.valuationRate = quote.midValue;
            const tagMASTER_INFO* conversion =
                conversionPair.empty() ? nullptr : master.FindCurrencyInfo(conversionPair);
            // Revalues every position of one side at one price and returns the side's profit,
            // converted where a conversion record exists. The execution price is read from its
            // text each time, because m_scaledExecution is addressed by place in the set and these
            // are only pointers.
            const auto valueSide = [&](std::vector<CPositionData*>& positions, int64_t price,
                                       bool buy) {
                int64_t total = 0;
                for (CPositionData* position : positions) {
                    position->valuationRate = quote.midValue;
                    position->baseSpotPl =
                        PositionProfitAt(price, ScaledRate(position->executionPrice, decimals),
                                         position->noSettledAmount, tradeUnit, scale, buy);
                    int64_t yen = position->baseSpotPl;
                    if (conversion != nullptr) {
                        position->conversionPriceToBaseCurrency = sum.conversionPriceToBaseCurrency;
                        yen = CalcKessaiTsukaHyokaSonekiKIN_Imp(position, conversion);
                    }
                    total = AddSaturating(total, yen);
                }
                return total;
            };
            // A side whose price is 0 keeps its last profit, and the total is then formed from one
            // new and one old side.
            if (quote.bid != 0)
                sum.buySpotPl = valueSide(sum.buyPositions, quote.bid, true);
            if (quote.ask != 0)
                sum.sellSpotPl = valueSide(sum.sellPositions, quote.ask, false);
            sum.totalSpotPl = AddSaturating(sum.buySpotPl, sum.sellSpotPl);
            if (PairShown(sum.currencyPair))
                writeProfits(row, sum);
        } else if (!conversionPair.empty() && conversionPair == pair && quote.mid != 0) {
            // Rescaling needs a new rate and a pair already valued. In the other cases the rate is
            // stored and its text rewritten, but the profits stay.
            if (mid != sum.conversionPriceToBaseCurrency && sum.valuationRate != 0) {
                sum.conversionPriceToBaseCurrency = mid;
                if (master.FindCurrencyInfo(sum.currencyPair) != nullptr) {
                    const auto convertSide = [&](std::vector<CPositionData*>& positions) {
                        int64_t total = 0;
                        for (CPositionData* position : positions) {
                            position->conversionPriceToBaseCurrency = mid;
                            total = AddSaturating(
                                total, MulDivRoundHalfAway(position->baseSpotPl, quote.mid,
                                                           quote.midScale));
                        }
                        return total;
                    };
                    sum.buySpotPl = convertSide(sum.buyPositions);
                    sum.sellSpotPl = convertSide(sum.sellPositions);
                    sum.totalSpotPl = AddSaturating(sum.buySpotPl, sum.sellSpotPl);
                    if (PairShown(sum.currencyPair)) {
                        writeCurrency(row, sum);
                        writeProfits(row, sum);
                    }
                }
            } else {
                sum.conversionPriceToBaseCurrency = mid;
                if (PairShown(sum.currencyPair))
                    writeCurrency(row, sum);
            }
        }
    }
    int64_t total = 0;
    // The total rows are rows 2, 5, 8 and so on. Reading them back from the grid keeps filtered
    // pairs out, since they have no rows, and includes the pairs this price did not touch.
    for (int row = 2; row < rows; row += 3)
        total = AddSaturating(total, ProfitNumber(grid.GetCellValue(row, kSumProfit)));
    WriteTotalProfit(total);
}
