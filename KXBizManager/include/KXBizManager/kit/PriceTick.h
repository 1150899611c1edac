#pragma once
// One push-channel price notice, decoded once into typed values.
//
// A "price" notice carries the quotes of a pair ("bidPrice", "askPrice", "bidAmount",
// "askAmount"), a "tradeprice" notice its trade figures ("lastPrice", "volume", "diff",
// "openPrice", "highPrice", "lowPrice", "prevSettPrice"); both name the pair in "symbolCode".
// The push layer hands every value over as text; a number field is read as its text too.
//
// Rules, the same for every reader of the tick:
// - A price is read with its thousands separators removed and blanks around it ignored; it is a
//   number only when what is left is a plain decimal number ("1,150.5", "-0.25", ".5"). Its text
//   is that number with the pair's decimals (RateFormat.h's FormatRate: cut and rounded half up;
//   four decimals for a pair missing from the master data). A price the notice lacks, or one
//   that is not a number, has the text "-" and the value 0.
// - An amount or the volume is a whole quantity: the text is cut at its last "." ("12,345.00"
//   gives "12,345"); `digits` is the same without separators ("12345"). Absent: both "-".
// - The mid price is worked out only when the notice's bid and ask are both non-zero numbers.
// - A notice without a pair code decodes to nothing.
//
// UI thread only (the master data is read without locks).
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KXCommonLib/prices/PriceInfoTable.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

// The two notice types that carry prices.
enum class PriceTopic : uint8_t {
    Quote,  // "price"
    Trade,  // "tradeprice"
};
inline constexpr std::string_view kQuoteNoticeType = "price";
inline constexpr std::string_view kTradeNoticeType = "tradeprice";

// The topic of a notice type; nullopt for any other type.
std::optional<PriceTopic> PriceTopicOf(std::string_view noticeType);

// A field as the notice carries it.
struct TickField {
    bool present = false;  // the notice has the field with a text or number value
    std::string raw;       // its text exactly as received; empty when absent
};

// A price of the pair.
struct TickRate : TickField {
    bool number = false;     // the text reads as a number (see the rules above)
    double value = 0;        // that number; 0 otherwise
    std::string text = "-";  // the number with the pair's decimals; "-" otherwise
    bool IsNonZero() const { return number && value != 0; }
};

// An amount or a volume in whole units.
struct TickAmount : TickField {
    std::string whole = "-";   // cut at the last ".", separators kept
    std::string digits = "-";  // `whole` without separators
    double value = 0;          // `digits` read as a number (0 when it is none)
};

struct PriceTick {
    PriceTopic topic = PriceTopic::Quote;
    std::string pair;  // "symbolCode"
    int32_t decimals = 0;
    TickField symbolCode;  // the pair code as a field
    TickField productId;   // "SPOT_" and the pair, when the notice carries it

    // "price"
    TickRate bid;
    TickRate ask;
    TickAmount bidAmount;
    TickAmount askAmount;
    std::string mid;  // CalcMidPrice of bid and ask; empty unless both are non-zero

    // "tradeprice"
    TickRate last;
    TickAmount volume;
    TickRate change;  // "diff": the change from the previous day
    TickRate open;
    TickRate high;
    TickRate low;
    TickRate settlement;  // "prevSettPrice"

    // The field of the notice with that name ("symbolCode", "bidPrice", "volume", ...) as
    // received; null for a name the notice of this topic does not carry.
    const TickField* Field(std::string_view noticeFieldName) const;
};

// Decodes the body of a notice of the given topic; nullopt without a pair code.
std::optional<PriceTick> DecodePriceTick(PriceTopic topic, const kxl::RecordData& body);
// The same with the topic taken from the message type of the notice's header; nullopt for a
// notice of another type.
std::optional<PriceTick> DecodePriceNotice(const kxl::VodavoZeverMessage& notice);

// Brings the pair's latest-price record up to date; false (nothing changed) when the table has
// no record of the pair: a record is made when a screen subscribes to the pair, never here.
// Every field is written only when the notice carries it.
// - Quote: bid and ask as their texts, then the mid price of the stored bid and ask once both
//   read as non-zero; the amounts as their digits.
// - Trade: nothing unless the last price is a non-zero number; then the last price, the volume's
//   digits (only when non-zero), the change, the opening, high and low prices, and the previous
//   settlement price (only when non-zero).
bool ApplyPriceTick(CPriceInfoTable& table, const PriceTick& tick);

#pragma GCC visibility pop
