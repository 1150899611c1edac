/*
 * Carries price changes through to the positions' valuations and the margin record. A new mid
 * price revalues the rows of its own pair and those converted to yen by it; the product totals are
 * then summed from the rows, and reconciling spreads the change over the dependent margin fields.
 * An index shared by the first two steps keeps row numbers by pair along with yen values, lots and
 * execution prices already read as numbers. It has to be rebuilt whenever rows are added, removed
 * or reordered. Sums saturate at the 64-bit limits instead of wrapping.
 */
#include "RSSZentiq/core/MarginValuation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/ListQueries.h"

namespace rss {

namespace {

// The unconverted valuation is kept as a binary number in the last eight bytes of the position
// row, inside its reserved area. The two assertions stop a changed layout from letting it overlap
// a real field.
static_assert(kBaseValuationOffset + sizeof(int64_t) == sizeof(_tag_PositionInfo));
static_assert(kBaseValuationOffset >= offsetof(_tag_PositionInfo, reserved));

// The margin record is addressed as a table of equal text fields, so field n starts at byte n x
// 21.
constexpr std::size_t kMarginFields = 17;
constexpr std::size_t kMarginFieldWidth = 21;

// Values outside 32 bits are held at the nearest limit, where a plain cast would change them to
// something unrelated.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

template <std::size_t N>
void PutText(char (&field)[N], std::string_view text) {
    // Cleared in full and filled to at most N - 1 characters, so the field stays terminated and
    // keeps nothing of a longer former text.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// -value, held to the 64-bit range.
int64_t Negated(int64_t value) {
    // The lowest 64-bit value has no positive counterpart, and negating it would be undefined.
    return value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                        : -value;
}

std::string Decimal(int64_t value) {
    return std::to_string(value);
}

// The mid price kept in a price entry (its first 18 bytes; the add-in's own bytes follow).
std::string_view KeptMid(const PriceEntry& entry) {
    const char* mid = entry.record.midPrice;
    // The length is bounded because a text that fills the 18 bytes has no terminating zero.
    return {mid, strnlen(mid, 18)};
}

// The pair's trade unit as a position's valuation takes it.
int32_t TradeUnitOf(const tagRSS_MASTER_INFO& info) {
    return ClampToInt32(TextToInt64(FieldText(info.tradeUnit)));
}

// A position's unsettled quantity as its valuation takes it.
int32_t LotsOf(const _tag_PositionInfo& row) {
    return ClampToInt32(TextToInt64(FieldText(row.noSettledAmount)));
}

// The valuation field holds the value in decimal, as std::to_string writes it.
void PutDecimal(char (&field)[sizeof(_tag_PositionInfo::valuation)], int64_t value) {
    static_assert(sizeof field > 20, "room for any 64-bit value and its sign");
    // to_chars writes no terminating zero, so it comes from this clearing and from the last byte,
    // which is kept out of its range.
    std::memset(field, 0, sizeof field);
    std::to_chars(field, field + sizeof field - 1, value);
}

// Values a position of the pair at the scaled mid price: its base valuation in the quote
// currency, and its yen valuation at the conversion rate the row keeps (also into yen). The
// unit is the pair's trade unit (TradeUnitOf), lots the row's quantity (LotsOf), executed the
// row's execution price as last read (read again for other decimals). Nothing for a row that is
// neither buy nor sell.
void ValueOwnPair(_tag_PositionInfo& row, int64_t& yenOut, PositionIndex::ScaledPrice& executed,
                  const CMasterManager& master, const tagRSS_MASTER_INFO& info, int32_t unit,
                  int32_t lots, int64_t scaledMid) {
    const std::string_view side = FieldText(row.buySellType);
    // Returns before anything is written, so the row and its yen value stay as they were.
    if (side != "3" && side != "1") {
        return;
    }
    // Rates are worked with as whole numbers, at one digit more than the pair's price decimals:
    // with 3 decimals the scale is 10000 and "150.25" becomes 1502500.
    const int32_t digits = info.priceDecimals + 1;
    const int64_t scale = PowerOfTen(digits);
    // The execution price text is read once and reused on later prices, as long as the number of
    // digits is the same.
    if (executed.digits != digits) {
        executed.value = ScaledRate(FieldText(row.executionPrice), digits);
        executed.digits = digits;
    }
    const int64_t base =
        PositionProfitAt(scaledMid, executed.value, lots, unit, scale, side == "3");
    SetBaseValuation(row, base);
    // The base value stands as the yen value when the row names no conversion pair, the master
    // doesn't have that pair, or the rate kept in the row is still zero.
    int64_t yen = base;
    const std::string_view conversion = FieldText(row.quoteCurrency);
    if (!conversion.empty()) {
        if (const tagRSS_MASTER_INFO* pair = master.GetCurrencyInfo(conversion)) {
            const std::string_view rate = FieldText(row.conversionPrice);
            if (ScaledRate(rate, pair->priceDecimals + 1) != 0) {
                yen = ConvertByRate(base, rate, *pair);
            }
        }
    }
    PutDecimal(row.valuation, yen);
    // The index must follow the row's text, as PairTotal sums the index and not the texts.
    yenOut = yen;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Only a to z are changed, independent of the locale.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// Looks up without inserting. For a missing key it returns a reference to one lasting empty list,
// so callers can loop over the result directly.
const PositionIndex::Rows& RowsOf(const std::map<std::string, PositionIndex::Rows, std::less<>>& by,
                                  std::string_view key) {
    static const PositionIndex::Rows kNone;
    const auto found = by.find(key);
    return found == by.end() ? kNone : found->second;
}

}  // namespace

int64_t BaseValuation(const _tag_PositionInfo& row) {
    int64_t value = 0;
    // Copied byte by byte because the eight bytes lie in a character area, where reading through a
    // cast pointer could break alignment and aliasing rules.
    std::memcpy(&value, reinterpret_cast<const char*>(&row) + kBaseValuationOffset, sizeof value);
    return value;
}

void SetBaseValuation(_tag_PositionInfo& row, int64_t value) {
    std::memcpy(reinterpret_cast<char*>(&row) + kBaseValuationOffset, &value, sizeof value);
}

// Yields a x b / c, and 0 for a zero divisor.
int64_t ScaleRound(int64_t a, int64_t b, int64_t c) {
    if (c == 0) {
        return 0;
    }
    return MulDivRoundHalfAway(a, b, c);
}

// Example: 200 at "150.25" with 3 price decimals gives 200 x 1502500 / 10000 = 30050.
int64_t ConvertByRate(int64_t valuation, std::string_view rate,
                      const tagRSS_MASTER_INFO& conversion) {
    const int32_t digits = conversion.priceDecimals + 1;
    return ScaleRound(valuation, ScaledRate(rate, digits), PowerOfTen(digits));
}

// Row numbers refer to positions in this span. Every later call with the index must get the same
// list in the same order.
void PositionIndex::Rebuild(std::span<const _tag_PositionInfo> positions) {
    own.clear();
    converted.clear();
    ownUpper.clear();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::string_view pair = FieldText(positions[i].currencyPair);
        own[std::string(pair)].push_back(i);
        ownUpper[UpperCase(pair)].push_back(i);
        // The field named quoteCurrency holds the code of the pair that converts the row's value,
        // as valuing looks it up in the master under that text.
        converted[std::string(FieldText(positions[i].quoteCurrency))].push_back(i);
    }
    yen.resize(positions.size());
    lots.resize(positions.size());
    // Starting from blank entries drops the prices read for the rows that stood here before.
    executed.assign(positions.size(), ScaledPrice{});
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Starts from the valuation text the row already has, so rows that no price has reached
        // yet still count in the totals.
        yen[i] = TextToInt64(FieldText(positions[i].valuation));
        lots[i] = LotsOf(positions[i]);
    }
}

// Matches the pair regardless of case; a pair without positions totals 0.
int64_t PositionIndex::PairTotal(std::string_view pair) const {
    int64_t total = 0;
    for (const std::size_t i : RowsOf(ownUpper, UpperCase(pair))) {
        total = AddSaturating(total, yen[i]);
    }
    return total;
}

void ValuePositions(std::span<_tag_PositionInfo> positions, const CMasterManager& master,
                    const PriceEntries& prices, std::string_view symbol, std::string_view mid) {
    // Builds an index for this one call. A caller that values the same list repeatedly can keep
    // its own and use the overload below.
    PositionIndex index;
    index.Rebuild(positions);
    ValuePositions(positions, index, master, prices, symbol, mid);
}

void ValuePositions(std::span<_tag_PositionInfo> positions, PositionIndex& index,
                    const CMasterManager& master, const PriceEntries& prices,
                    std::string_view symbol, std::string_view mid) {
    // An unknown pair or a mid price that reads as zero leaves all rows as they are.
    const tagRSS_MASTER_INFO* info = master.GetCurrencyInfo(symbol);
    if (info == nullptr) {
        return;
    }
    const int32_t digits = info->priceDecimals + 1;
    const int64_t scaledMid = ScaledRate(mid, digits);
    if (scaledMid == 0) {
        return;
    }
    // Each row's valuation depends on its own fields and the kept prices only, so the rows of
    // the pair and those it converts are valued apart.
    const int32_t unit = TradeUnitOf(*info);
    for (const std::size_t i : RowsOf(index.own, symbol)) {
        ValueOwnPair(positions[i], index.yen[i], index.executed[i], master, *info, unit,
                     index.lots[i], scaledMid);
    }
    for (const std::size_t i : RowsOf(index.converted, symbol)) {
        _tag_PositionInfo& row = positions[i];
        // Rows of the pair itself were valued above, and at an unchanged rate there is nothing to
        // convert anew.
        if (FieldText(row.currencyPair) == symbol ||
            ScaledRate(FieldText(row.conversionPrice), digits) == scaledMid) {
            continue;
        }
        // Stored before the row is valued, because ValueOwnPair further down takes the rate from
        // this field.
        PutText(row.conversionPrice, mid.substr(0, 17));
        // Zero stands for not valued yet. A row whose base really is zero takes the longer way
        // below as well.
        if (BaseValuation(row) != 0) {
            index.yen[i] = ConvertByRate(BaseValuation(row), mid, *info);
            PutDecimal(row.valuation, index.yen[i]);
            continue;
        }
        // The own pair was not valued yet: value it from its kept mid price as its own price
        // would (its own decimals and trade unit), then convert at the new rate.
        const std::string own(FieldText(row.currencyPair));
        const tagRSS_MASTER_INFO* ownInfo = master.GetCurrencyInfo(own);
        const auto entry = prices.find(own);
        // Without master data or a kept price for its own pair the row has only its new rate
        // stored; it is valued when that pair's price comes.
        if (ownInfo == nullptr || entry == prices.end() || entry->second == nullptr) {
            continue;
        }
        const int64_t ownMid = ScaledRate(KeptMid(*entry->second), ownInfo->priceDecimals + 1);
        if (ownMid != 0) {
            ValueOwnPair(row, index.yen[i], index.executed[i], master, *ownInfo,
                         TradeUnitOf(*ownInfo), index.lots[i], ownMid);
        }
    }
}

// Field 3, for instance, is the 21 bytes from byte 63. An index past the last field reads as
// empty.
std::string MarginBook::Field(std::size_t index) const {
    if (index >= kMarginFields) {
        return {};
    }
    const char* field = reinterpret_cast<const char*>(&record) + index * kMarginFieldWidth;
    return std::string(field, strnlen(field, kMarginFieldWidth));
}

void MarginBook::SetField(std::size_t index, std::string_view text) {
    if (index >= kMarginFields) {
        return;
    }
    char* field = reinterpret_cast<char*>(&record) + index * kMarginFieldWidth;
    std::memset(field, 0, kMarginFieldWidth);
    // At most 20 characters are kept, leaving the last byte as the terminating zero.
    std::memcpy(field, text.data(), std::min(text.size(), kMarginFieldWidth - 1));
}

int64_t MarginBook::FieldValue(std::size_t index) const {
    if (index >= kMarginFields) {
        return 0;
    }
    const char* field = reinterpret_cast<const char*>(&record) + index * kMarginFieldWidth;
    return TextToInt64(std::string_view(field, strnlen(field, kMarginFieldWidth)));
}

// The parsed numbers are used only if there is one for each product; otherwise the texts are read.
int64_t MarginBook::ProductTotal() const {
    int64_t total = 0;
    if (productValues.size() == byProduct.size()) {
        for (const int64_t value : productValues) {
            total = AddSaturating(total, value);
        }
        return total;
    }
    for (const auto& [code, value] : byProduct) {  // texts set without their values
        total = AddSaturating(total, TextToInt64(value));
    }
    return total;
}

// Everything is checked before the book is touched, so a reply that is too short or claims too
// many products returns false and leaves the former record in place.
bool ReadMarginReply(std::span<const unsigned char> reply, MarginBook& book) {
    constexpr std::size_t kRecordAt = KX_RSS_REPLY_DATA_OFFSET;
    constexpr std::size_t kListsAt = KX_RSS_MARGIN_LISTS_OFFSET;
    static_assert(kRecordAt + sizeof(RssMarginRecord) == kListsAt);
    if (reply.size() < kListsAt) {
        return false;
    }
    RssMarginRecord record{};
    std::memcpy(&record, reply.data() + kRecordAt, sizeof record);
    const std::size_t count = record.productCount;
    constexpr std::size_t kProductWidth = KX_RSS_MARGIN_PAIR_WIDTH + KX_RSS_MARGIN_PL_WIDTH;
    // Divides the bytes left by the size of one product instead of multiplying the count. Since
    // that rounds down, a last product only partly there doesn't count.
    if (count > KX_RSS_MAX_ROWS || (reply.size() - kListsAt) / kProductWidth < count) {
        return false;
    }
    const auto text = [&](std::size_t at, std::size_t width) {
        const char* bytes = reinterpret_cast<const char*>(reply.data() + at);
        return std::string(bytes, strnlen(bytes, width));
    };
    book.record = record;
    book.productCodes.clear();
    book.byProduct.clear();
    book.productValues.clear();
    // The lists follow one another: first all codes, then all values. The values therefore start
    // behind the full count of codes, blank ones included.
    const std::size_t valuesAt = kListsAt + count * KX_RSS_MARGIN_PAIR_WIDTH;
    for (std::size_t i = 0; i < count; ++i) {
        std::string code = text(kListsAt + i * KX_RSS_MARGIN_PAIR_WIDTH, KX_RSS_MARGIN_PAIR_WIDTH);
        // A blank code keeps its place in productCodes but gets no entry in byProduct, so the same
        // index may mean different products in the two lists.
        if (!code.empty()) {
            book.byProduct.emplace_back(
                code, text(valuesAt + i * KX_RSS_MARGIN_PL_WIDTH, KX_RSS_MARGIN_PL_WIDTH));
            book.productValues.push_back(TextToInt64(book.byProduct.back().second));
        }
        book.productCodes.push_back(std::move(code));
    }
    return true;
}

void UpdateMarginProductTotal(MarginBook& book, std::span<const _tag_PositionInfo> positions,
                              std::string_view symbol) {
    PositionIndex index;
    index.Rebuild(positions);
    UpdateMarginProductTotal(book, index, symbol);
}

// Expects the index to have been brought up to date by ValuePositions first, as the totals come
// from its yen values.
void UpdateMarginProductTotal(MarginBook& book, const PositionIndex& index,
                              std::string_view symbol) {
    // The numbers are kept in step only if they match the products one to one; otherwise writing
    // by index could run past their end.
    const bool kept = book.productValues.size() == book.byProduct.size();
    const auto set = [&](std::size_t i, int64_t total) {
        book.byProduct[i].second = Decimal(total);
        if (kept) {
            book.productValues[i] = total;
        }
    };
    for (std::size_t i = 0; i < book.byProduct.size(); ++i) {
        if (book.byProduct[i].first == symbol) {
            set(i, index.PairTotal(symbol));
        }
    }
    // A yen pair "XXX/JPY" also revalues the products quoted in XXX (their codes end in XXX).
    if (symbol.size() != 7 || !symbol.ends_with("/JPY")) {
        return;
    }
    // For "USD/JPY" this is "USD", so "EUR/USD" is summed again because its yen value has just
    // changed with the rate. "USD/JPY" itself ends in "JPY" and was handled above.
    const std::string_view quoted = symbol.substr(0, 3);
    for (std::size_t i = 0; i < book.byProduct.size(); ++i) {
        if (std::string_view(book.byProduct[i].first).ends_with(quoted)) {
            set(i, index.PairTotal(book.byProduct[i].first));
        }
    }
}

// Adds the change in valuation to fields 1, 3 and 12 and derives fields 0, 5 and 9 anew. The
// helper f reads the record afresh on each call, so the order of the steps counts: a field has to
// be adjusted before anything computed from it.
void AdjustMarginRecord(MarginBook& book, int64_t difference) {
    const auto f = [&](std::size_t i) { return book.FieldValue(i); };
    book.SetField(1, Decimal(AddSaturating(f(1), difference)));
    // With field 10 at zero there is nothing to divide by, and the ratio is left blank.
    if (f(10) == 0) {
        book.SetField(0, "");
    } else {
        // Field 1, already adjusted, as a percentage of field 10, cut and not rounded to two
        // decimals: 100000 over 30000 gives 33333.3, cut to 33333, hence "333.33".
        const double ratio =
            std::trunc(static_cast<double>(f(1)) / static_cast<double>(f(10)) * 10000.0) / 100.0;
        // Two decimals as "%.2f" writes them (to_chars' fixed form is printf's).
        char text[64];
        const auto [end, error] =
            std::to_chars(text, text + sizeof text - 1, ratio, std::chars_format::fixed, 2);
        if (error == std::errc()) {
            *end = '\0';
        } else {
            std::snprintf(text, sizeof text, "%.2f", ratio);
        }
        book.SetField(0, text);
    }
    book.SetField(3, Decimal(AddSaturating(f(3), difference)));
    // The loss-cut line at the rate in percent (field 8, "25.50") by the program's routine, in
    // whole numbers: the toolbar and the margin status show the same amount, and no rate is read
    // a hair low (29 % of 3,000 is 870, where 29 / 100 x 3000 in doubles truncated to 869).
    book.SetField(9, Decimal(LossCutAmount(f(10), book.Field(8))));
    book.SetField(12, Decimal(AddSaturating(f(12), difference)));
    const auto sum = [](std::initializer_list<int64_t> terms) {
        int64_t total = 0;
        for (const int64_t term : terms) {
            total = AddSaturating(total, term);
        }
        return total;
    };
    // Uses field 12 as adjusted just above. A negative sum of fields 13 and 12 lowers the second
    // figure, while a positive one adds nothing. With field 2 at 1000, field 6 at 100, field 10 at
    // 300, field 11 at 50, field 12 at -200 and the others 0, the figures are 900 and 350.
    const int64_t plain = sum({f(2), Negated(f(6)), Negated(f(15))});
    const int64_t held = sum({f(2), Negated(f(10)), Negated(f(11)), Negated(f(6)), Negated(f(15)),
                              f(14), std::min<int64_t>(sum({f(13), f(12)}), 0)});
    // The smaller of the two figures counts, and never less than 0.
    book.SetField(5, Decimal(std::max<int64_t>(std::min(plain, held), 0)));
}

// Returns true only if the record was changed, and leaves an invalid book alone.
bool ReconcileMarginRecord(MarginBook& book) {
    if (!book.valid()) {
        return false;
    }
    // How far the products' total has moved from field 12. With products at 1500 and the field at
    // 1200, 300 is added to each dependent field; field 12 then equals the total, so calling again
    // without new prices changes nothing.
    const int64_t difference = AddSaturating(book.ProductTotal(), Negated(book.FieldValue(12)));
    if (difference == 0) {
        return false;
    }
    AdjustMarginRecord(book, difference);
    return true;
}

}  // namespace rss
