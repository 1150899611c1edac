#pragma once
// The live valuation of the kept positions and of the margin record from new prices: each
// position's profit at the mid price of its pair (in the pair's quote currency, then in yen at
// its conversion rate), the margin record's per-product totals, and the margin fields that follow
// from a change of the unsettled profit.
//
// Rules
// - Prices are read with the program's ScaledRate at the pair's decimals plus one and valued
//   with PositionProfitAt (128-bit, saturating): "110.2" is 110.200, and a huge position never
//   wraps.
// - A position keeps its yen valuation in its valuation field (the field the data dictionary's
//   position valuation item shows, and the value the program sends there) and its valuation in
//   the quote currency as a 64-bit integer at kBaseValuationOffset, in bytes of the row that the
//   program leaves empty.
// - A new conversion rate for a position whose own pair was not valued yet values the own pair
//   first, from the mid price kept in its price entry, exactly as a price of the own pair would.
// UI thread only, like the rows.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"

namespace rss {

class CMasterManager;
struct PriceEntry;

// Where a position row keeps its valuation in the quote currency (8 bytes, native order).
inline constexpr std::size_t kBaseValuationOffset = 222;
int64_t BaseValuation(const _tag_PositionInfo& row);
void SetBaseValuation(_tag_PositionInfo& row, int64_t value);

// (a x b) / c rounded half away from zero (128-bit, held to the 64-bit range).
int64_t ScaleRound(int64_t a, int64_t b, int64_t c);
// A quote-currency valuation in yen at the rate, read at the conversion pair's decimals plus one.
int64_t ConvertByRate(int64_t valuation, std::string_view rate,
                      const tagRSS_MASTER_INFO& conversion);

using PriceEntries = std::map<std::string, std::unique_ptr<PriceEntry>>;

// The rows of a position list by pair, so that a price touches only the rows it values: the
// rows of each pair, the rows whose conversion pair it is, and the rows of each pair by its
// upper-case name (the margin products are matched without regard to case). Row numbers, in
// list order; built again whenever the list's rows are loaded, added or removed. It also holds
// each row's yen valuation as an integer (read from the rows when built, kept with the text by
// ValuePositions), so that a pair's total is a sum of integers rather than of texts.
struct PositionIndex {
    using Rows = std::vector<std::size_t>;
    std::map<std::string, Rows, std::less<>> own;
    std::map<std::string, Rows, std::less<>> converted;
    std::map<std::string, Rows, std::less<>> ownUpper;
    // A row's execution price scaled to `digits` decimals (-1: not read yet).
    struct ScaledPrice {
        int32_t digits = -1;
        int64_t value = 0;
    };
    std::vector<int64_t> yen;   // by row: the value of its valuation text
    std::vector<int32_t> lots;  // by row: its unsettled quantity (the list's rows keep it)
    // By row: its execution price, read from its text once for the pair's decimals (the list's
    // rows keep it, as they keep the quantity).
    std::vector<ScaledPrice> executed;

    void Rebuild(std::span<const _tag_PositionInfo> positions);
    // The saturating sum, in list order, of the yen valuations of the pair's rows (the pair's
    // name matched without regard to case).
    int64_t PairTotal(std::string_view pair) const;
};

// Revalues the positions at the mid price of the symbol: those of the symbol itself, and those
// whose conversion pair it is. Nothing for a symbol without master record or a mid price of 0.
// The bid and ask are not used: both sides are valued at the mid price.
void ValuePositions(std::span<_tag_PositionInfo> positions, const CMasterManager& master,
                    const PriceEntries& prices, std::string_view symbol, std::string_view mid);
// The same with the list's index (built from these very rows), whose yen valuations follow.
void ValuePositions(std::span<_tag_PositionInfo> positions, PositionIndex& index,
                    const CMasterManager& master, const PriceEntries& prices,
                    std::string_view symbol, std::string_view mid);

// The margin record the channel window keeps (kind 26), its per-product unsettled profits, and
// the symbols whose prices the margin valuation holds.
struct MarginBook {
    static constexpr std::size_t kRequestedByte = 0;  // in record.reserved
    static constexpr std::size_t kValidByte = 1;

    RssMarginRecord record{};
    std::vector<std::string> productCodes;  // as the reply lists them (empty ones too)
    std::vector<std::pair<std::string, std::string>> byProduct;  // code, value text
    // The value of each byProduct text, kept with it by ReadMarginReply and
    // UpdateMarginProductTotal, so that the total is a sum of integers.
    std::vector<int64_t> productValues;
    std::map<std::string, std::string> symbols;  // symbol -> "1"

    bool valid() const { return record.reserved[kValidByte] != 0; }
    // The text of field 0..16.
    std::string Field(std::size_t index) const;
    void SetField(std::size_t index, std::string_view text);
    int64_t FieldValue(std::size_t index) const;
    // The sum of the per-product values (saturating, in list order).
    int64_t ProductTotal() const;
};

// Reads a kind-26 answer from the reply area (the record at the reply data, its product codes
// and value texts behind it) into the book. False, with the book unchanged, when the product
// count does not fit the area or passes KX_RSS_MAX_ROWS.
bool ReadMarginReply(std::span<const unsigned char> reply, MarginBook& book);

// The margin element of the symbol takes the sum of the valuations of its positions; for a yen
// pair the elements quoted in its first currency are summed again too.
void UpdateMarginProductTotal(MarginBook& book, std::span<const _tag_PositionInfo> positions,
                              std::string_view symbol);
void UpdateMarginProductTotal(MarginBook& book, const PositionIndex& index,
                              std::string_view symbol);

// The margin fields after the unsettled profit changed by the difference.
void AdjustMarginRecord(MarginBook& book, int64_t difference);

// When the book is valid and its per-product sum differs from field 12, the record is adjusted
// by the difference. True when it was.
bool ReconcileMarginRecord(MarginBook& book);

}  // namespace rss
