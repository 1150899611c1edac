/*
 * Turns price notices into PriceTick values and writes those into the table of price records.
 * DecodePriceNotice picks the topic from the message type and passes the notice to
 * DecodePriceTick, which reads the fields of that topic as raw text, number and display text.
 * ApplyPriceTick then copies a decoded tick into the record of its pair. Whether a field was there
 * at all travels with it, so a notice that carries only some fields leaves the stored values of
 * the others alone.
 */
#include "KXBizManager/kit/PriceTick.h"

#include <algorithm>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "format/model/NumberText.h"

namespace {

// The text of a string or number field; nothing for an absent, null or structured field.
bool ReadField(const kxl::RecordData& body, const std::string& name, TickField& field) {
    const kxl::RefCountedPtr<kxl::FieldValue> value = body.getFieldValue(name);
    if (!value || (value->getFieldType() != kxl::FIELD_STRING &&
                   value->getFieldType() != kxl::FIELD_NUMBER)) {
        return false;
    }
    field.present = true;
    field.raw = value->asString();
    return true;
}

// True when the whole text is [sign]digits[.digits] with at least one digit.
bool IsPlainDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    bool digit = false;
    bool point = false;
    // A second point falls through to the refusal, as do blanks, exponents and a sign further in:
    // "1.2.3" and "1e5" fail, while "-.5" and "5." pass.
    for (; i < text.size(); ++i) {
        if (bizfmt::IsDigit(text[i])) {
            digit = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// Fills the rate in two stages. A field that is there sets present and raw; number, value and text
// follow only if a plain decimal is left once outer blanks and the commas are gone. " 1,234.5" is
// therefore read as "1234.5", while "-" stays present without becoming a number.
void ReadRate(const kxl::RecordData& body, const char* name, int32_t decimals, TickRate& rate) {
    if (!ReadField(body, name, rate)) {
        return;
    }
    std::string plain(TrimBlanks(rate.raw));
    std::erase(plain, ',');
    if (!IsPlainDecimal(plain)) {
        return;
    }
    rate.number = true;
    rate.value = bizfmt::ReadDouble(plain);
    rate.text = FormatRate(decimals, plain);
}

// Keeps the whole part of an amount, cut and not rounded: "1,500.75" gives whole "1,500", digits
// "1500" and value 1500.
void ReadAmount(const kxl::RecordData& body, const char* name, TickAmount& amount) {
    if (!ReadField(body, name, amount)) {
        return;
    }
    amount.whole = amount.raw;
    if (const std::size_t point = amount.whole.rfind('.'); point != std::string::npos) {
        amount.whole.resize(point);
    }
    amount.digits = amount.whole;
    std::erase(amount.digits, ',');
    amount.value = bizfmt::ReadDouble(amount.digits);
}

// A pair without master data gets a fixed fallback, so its rates can still be formatted.
int32_t DecimalsOfPair(const std::string& pair) {
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(pair);
    return info != nullptr ? info->priceDecimals : kUnknownProductDecimals;
}

}  // namespace

std::optional<PriceTopic> PriceTopicOf(std::string_view noticeType) {
    if (noticeType == kQuoteNoticeType) {
        return PriceTopic::Quote;
    }
    if (noticeType == kTradeNoticeType) {
        return PriceTopic::Trade;
    }
    return std::nullopt;
}

// Finds a field by its name in the notice, limited to the topic of this tick: asking a trade tick
// for "bidPrice" gives null. The pointer leads into this object and must not outlive it.
const TickField* PriceTick::Field(std::string_view name) const {
    if (name == "symbolCode") {
        return &symbolCode;
    }
    if (name == "productId") {
        return &productId;
    }
    if (topic == PriceTopic::Quote) {
        if (name == "bidPrice")
            return &bid;
        if (name == "askPrice")
            return &ask;
        if (name == "bidAmount")
            return &bidAmount;
        if (name == "askAmount")
            return &askAmount;
        return nullptr;
    }
    if (name == "lastPrice")
        return &last;
    if (name == "volume")
        return &volume;
    if (name == "diff")
        return &change;
    if (name == "openPrice")
        return &open;
    if (name == "highPrice")
        return &high;
    if (name == "lowPrice")
        return &low;
    if (name == "prevSettPrice")
        return &settlement;
    return nullptr;
}

// Only symbolCode is required; without it, or with an empty one, there is no pair to file the tick
// under and nothing is returned.
std::optional<PriceTick> DecodePriceTick(PriceTopic topic, const kxl::RecordData& body) {
    TickField code;
    if (!ReadField(body, "symbolCode", code) || code.raw.empty()) {
        return std::nullopt;
    }
    PriceTick tick;
    tick.topic = topic;
    // Copied before the move below, after which code.raw can no longer be relied on.
    tick.pair = code.raw;
    tick.symbolCode = std::move(code);
    ReadField(body, "productId", tick.productId);
    // Must be known before the first ReadRate, which formats with it.
    tick.decimals = DecimalsOfPair(tick.pair);
    if (topic == PriceTopic::Quote) {
        ReadRate(body, "bidPrice", tick.decimals, tick.bid);
        ReadRate(body, "askPrice", tick.decimals, tick.ask);
        ReadAmount(body, "bidAmount", tick.bidAmount);
        ReadAmount(body, "askAmount", tick.askAmount);
        if (tick.bid.IsNonZero() && tick.ask.IsNonZero()) {
            tick.mid = CalcMidPrice(tick.pair, tick.bid.text, tick.ask.text);
        }
        return tick;
    }
    ReadRate(body, "lastPrice", tick.decimals, tick.last);
    ReadAmount(body, "volume", tick.volume);
    ReadRate(body, "diff", tick.decimals, tick.change);
    ReadRate(body, "openPrice", tick.decimals, tick.open);
    ReadRate(body, "highPrice", tick.decimals, tick.high);
    ReadRate(body, "lowPrice", tick.decimals, tick.low);
    ReadRate(body, "prevSettPrice", tick.decimals, tick.settlement);
    return tick;
}

std::optional<PriceTick> DecodePriceNotice(const kxl::VodavoZeverMessage& notice) {
    const std::optional<PriceTopic> topic = PriceTopicOf(notice.header().getMessageTypeId());
    if (!topic) {
        return std::nullopt;
    }
    return DecodePriceTick(*topic, notice);
}

// The result says whether the pair has a record, not whether anything changed: a trade tick with a
// last price of zero still returns true.
bool ApplyPriceTick(CPriceInfoTable& table, const PriceTick& tick) {
    const auto found = table.find(tick.pair);
    if (found == table.end() || !found->second) {
        return false;
    }
    CPriceInfo& record = *found->second;
    if (tick.topic == PriceTopic::Quote) {
        if (tick.bid.present) {
            record.bidStreamingPrice = tick.bid.text;
        }
        if (tick.ask.present) {
            record.askStreamingPrice = tick.ask.text;
        }
        // Tests the record and not the tick, so a notice with only a bid is paired with the ask
        // stored earlier. While either side reads as zero, the previous mid price stays.
        if (!bizfmt::ReadsAsZero(record.bidStreamingPrice) &&
            !bizfmt::ReadsAsZero(record.askStreamingPrice)) {
            record.priceText7 =
                CalcMidPrice(tick.pair, record.bidStreamingPrice, record.askStreamingPrice);
        }
        if (tick.bidAmount.present) {
            record.bidLimit = tick.bidAmount.digits;
        }
        if (tick.askAmount.present) {
            record.askLimit = tick.askAmount.digits;
        }
        return true;
    }
    // A last price of zero is no trade: the notice changes nothing of the pair.
    if (!tick.last.IsNonZero()) {
        return true;
    }
    record.tradePrice = tick.last.text;
    if (tick.volume.present && tick.volume.value != 0) {
        record.tradeVolum = tick.volume.digits;
    }
    const std::pair<const TickRate*, std::string*> prices[] = {
        {&tick.change, &record.netChangePreviousDay},
        {&tick.open, &record.openingPrice},
        {&tick.high, &record.tradingSessionHighPrice},
        {&tick.low, &record.tradingSessionLowPrice},
    };
    // These four are stored even when they are zero, unlike the volume above and the settlement
    // price below, where a zero keeps the old value.
    for (const auto& [rate, stored] : prices) {
        if (rate->present) {
            *stored = rate->text;
        }
    }
    if (tick.settlement.IsNonZero()) {
        record.settlementPrice = tick.settlement.text;
    }
    return true;
}
