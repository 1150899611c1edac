/*
 * Copies pushed price fields into the record of a pair already in the table. Both entry points
 * find the record by symbolCode, take the pair's price format from the master data and then treat
 * the fields one by one, so an absent field keeps its stored value. Prices pass through
 * LeadingNumber and GetRateFormatData, while amounts and volume are only trimmed as text.
 */
#include "notice/PriceNotice.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "KXBizManager/CMasterManager.h"
#include "KXBizManager/RateFormat.h"
#include "KXBizManager/ReplyStatus.h"

namespace {

// The field's text when the notice carries the field with a value.
std::optional<std::string> NoticeFieldText(const kxl::RecordData& notice, const char* name) {
    if (!notice.hasField(name))
        return std::nullopt;
    const kxl::RefCountedPtr<kxl::FieldValue> value = notice.getFieldValue(name);
    if (!value)
        return std::nullopt;
    return GetStringValue(notice, name, true);
}

std::string WithoutCommas(std::string text) {
    std::erase(text, ',');
    return text;
}

// Cut at the last "." (the dot and what follows go).
std::string BeforeLastDot(std::string text) {
    const std::size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.resize(dot);
    return text;
}

// The number a text starts with, as its own text ("0" when it starts with none); the reading
// stops where the number does, so "1,000" reads as "1".
std::string LeadingNumber(const std::string& text) {
    // strtod only tells where the number ends and whether it is finite; the notice's own digits
    // are returned, so none are lost to a double. "1.50abc" gives "1.50"; "abc", "nan" and an
    // overflowing number give "0".
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return "0";
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    return std::string(begin, static_cast<const char*>(end));
}

// Text with no number at its start, an empty one included, also counts as zero.
bool IsZero(const std::string& text) {
    return std::strtod(text.c_str(), nullptr) == 0.0;
}

std::string FormatPrice(const std::string& format, const std::string& text) {
    return GetRateFormatData(format, LeadingNumber(text));
}

// The pointer does not own the record. It is null for an unknown pair and also for an entry that
// holds no record.
CPriceInfo* FindRecord(CPriceInfoTable& table, const kxl::VodavoZeverMessage& notice) {
    const std::string pair = GetStringValue(notice, "symbolCode", true);
    const auto found = table.find(pair);
    return found != table.end() ? found->second.get() : nullptr;
}

}  // namespace

bool ApplyPriceNotice(CPriceInfoTable& table, const kxl::VodavoZeverMessage& notice) {
    CPriceInfo* record = FindRecord(table, notice);
    if (record == nullptr)
        return false;
    const std::string pair = GetStringValue(notice, "symbolCode", true);
    const std::string format = MasterManager()->GetPriceFormat(pair);
    if (auto bid = NoticeFieldText(notice, "bidPrice"))
        record->bidStreamingPrice = FormatPrice(format, WithoutCommas(*bid));
    if (auto ask = NoticeFieldText(notice, "askPrice"))
        record->askStreamingPrice = FormatPrice(format, WithoutCommas(*ask));
    // Works on the stored prices, not on the notice's: a notice with only a bid pairs it with the
    // earlier ask. While either side is zero the previous mid price stays.
    if (!IsZero(record->bidStreamingPrice) && !IsZero(record->askStreamingPrice))
        record->priceText7 =
            CalcMidPrice(pair, record->bidStreamingPrice, record->askStreamingPrice);
    if (auto amount = NoticeFieldText(notice, "bidAmount"))
        record->bidLimit = WithoutCommas(BeforeLastDot(*amount));
    if (auto amount = NoticeFieldText(notice, "askAmount"))
        record->askLimit = WithoutCommas(BeforeLastDot(*amount));
    return true;
}

bool ApplyTradePriceNotice(CPriceInfoTable& table, const kxl::VodavoZeverMessage& notice) {
    CPriceInfo* record = FindRecord(table, notice);
    if (record == nullptr)
        return false;
    const std::string format =
        MasterManager()->GetPriceFormat(GetStringValue(notice, "symbolCode", true));
    const std::optional<std::string> last = NoticeFieldText(notice, "lastPrice");
    // True means that the record was found, not that it changed; nothing is written before the
    // last price has passed the zero test.
    if (!last)
        return true;
    const std::string lastPrice = FormatPrice(format, *last);
    // A last price of zero is no trade: the notice changes nothing of the pair.
    if (IsZero(lastPrice))
        return true;
    record->tradePrice = lastPrice;
    if (auto volume = NoticeFieldText(notice, "volume")) {
        // Separators go as in the amounts, so readers of the volume see the whole number.
        const std::string whole = WithoutCommas(BeforeLastDot(*volume));
        // A volume below one, such as "0.5", is cut to "0" and leaves the stored volume.
        if (!IsZero(whole))
            record->tradeVolum = whole;
    }
    // Zero and negative changes are stored as well: "-0.25" keeps its sign through LeadingNumber.
    if (auto diff = NoticeFieldText(notice, "diff"))
        record->netChangePreviousDay = FormatPrice(format, *diff);
    if (auto open = NoticeFieldText(notice, "openPrice"))
        record->openingPrice = FormatPrice(format, WithoutCommas(*open));
    if (auto high = NoticeFieldText(notice, "highPrice"))
        record->tradingSessionHighPrice = FormatPrice(format, WithoutCommas(*high));
    if (auto low = NoticeFieldText(notice, "lowPrice"))
        record->tradingSessionLowPrice = FormatPrice(format, WithoutCommas(*low));
    if (auto settlement = NoticeFieldText(notice, "prevSettPrice")) {
        // Unlike the opening, high and low prices, a zero settlement is not stored; the test reads
        // the text before formatting.
        if (!IsZero(*settlement))
            record->settlementPrice = FormatPrice(format, WithoutCommas(*settlement));
    }
    return true;
}
