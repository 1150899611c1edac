// Decoding a price notice into a tick: the pair's decimals, the thousands-separator and amount
// rules, malformed fields and notices, and the latest-price table kept from the ticks.

#include "KXBizManager/kit/PriceTick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "KXBizManager/format/RateFormat.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/Messages.h"
#include "tradeagent-api/ListDataImpl.h"

namespace {

using kxtest::MessageFields;

// Feeds hand-built notices to DecodePriceNotice and checks the tick it returns: the shown text,
// the number behind it, and whether a field was there at all. The last test hands decoded ticks on
// to ApplyPriceTick and reads the rows of a price table afterwards. The decoder is given only the
// message, so a pair's decimals reach it through the master data this fixture fills, and a pair
// without an entry gets four. The two helpers look up a field of the test's own body and print a
// tick for failure messages.
class PriceTickTest : public ::testing::Test {
protected:
    PriceTickTest() {
        // The 3 is the pair's decimals: a bid of 1,150.1 shows as 1150.100, and the mid price gets
        // one digit more, 1150.1500.
        master_.Add("USD/JPY", 3, 10000);
        // Known here but never put in the price table, so when the table test sees this pair's
        // tick refused, the table is the cause and not missing master data.
        master_.Add("EUR/USD", 5, 10000);
    }
    kxtest::FakeMasterData master_;
};

// The text of a field of the notice's body; null when the body has none.
const std::string* BodyField(const MessageFields& body, const std::string& name) {
    // The result points into the body, so it is good only as long as the body lives. With a name
    // listed twice the first entry wins.
    for (const auto& [field, text] : body) {
        if (field == name) {
            return &text;
        }
    }
    return nullptr;
}

// The checker prints the whole tick when a case fails.
std::string DumpTick(const PriceTick& t) {
    // The two flags are printed apart because an empty price is present without being a number,
    // while its text is the same "-" as that of an absent one.
    const auto rate = [](const char* name, const TickRate& r) {
        return std::string(name) + "{" + (r.present ? "present " : "") +
               (r.number ? "number " : "") + "raw=" + r.raw + " text=" + r.text + "} ";
    };
    const auto amount = [](const char* name, const TickAmount& a) {
        return std::string(name) + "{" + (a.present ? "present " : "") + "whole=" + a.whole +
               " digits=" + a.digits + "} ";
    };
    // The topic and the double values are not in the dump. The change is printed as "diff", the
    // name it has in the notice.
    return t.pair + " " + std::to_string(t.decimals) + " " + rate("bid", t.bid) +
           rate("ask", t.ask) + amount("bidAmount", t.bidAmount) +
           amount("askAmount", t.askAmount) + "mid=" + t.mid + " " + rate("last", t.last) +
           amount("volume", t.volume) + rate("diff", t.change) + rate("open", t.open) +
           rate("high", t.high) + rate("low", t.low) + rate("settlement", t.settlement);
}

TEST_F(PriceTickTest, QuoteNoticesAsThePushChannelWritesThem) {
    struct Case {
        const char* what;
        MessageFields body;
        const char* bid;
        const char* ask;
        // Rows whose body has no bidAmount expect "-", the digits of an absent amount.
        const char* bidAmount;  // digits
        const char* mid;
    };
    // The mid is halfway between bid and ask with one digit more than the pair's decimals:
    // (150.123 + 150.126) / 2 = 150.1245. A zero bid or prices that are not numbers leave it
    // empty, not "-".
    const Case cases[] = {
        {"the channel's texts",
         {{"productId", "SPOT_USD/JPY"},
          {"symbolCode", "USD/JPY"},
          {"bidPrice", "150.123"},
          {"askPrice", "150.126"},
          {"bidAmount", "1,000,000.00"},
          {"askAmount", "2,000,000.00"}},
         "150.123",
         "150.126",
         "1000000",
         "150.1245"},
        {"separators and blanks around a price",
         {{"symbolCode", "USD/JPY"}, {"bidPrice", " 1,150.1 "}, {"askPrice", "1,150.2"}},
         "1150.100",
         "1150.200",
         "-",
         "1150.1500"},
        {"one digit more than shown rounds half up",
         {{"symbolCode", "USD/JPY"}, {"bidPrice", "150.1235"}, {"askPrice", "150.1264"}},
         "150.124",
         "150.126",
         "-",
         "150.1250"},
        {"a zero bid: no mid",
         {{"symbolCode", "USD/JPY"}, {"bidPrice", "0"}, {"askPrice", "150.126"}},
         "0.000",
         "150.126",
         "-",
         ""},
        {"a price that is not a number",
         {{"symbolCode", "USD/JPY"}, {"bidPrice", "150.1x"}, {"askPrice", "1.2.3"}},
         "-",
         "-",
         "-",
         ""},
        {"a pair missing from the master data: four decimals",
         {{"symbolCode", "ZAR/JPY"}, {"bidPrice", "8.1"}, {"askPrice", "8.2"}},
         "8.1000",
         "8.2000",
         "-",
         "8.15000"},
    };
    for (const Case& c : cases) {
        const std::optional<PriceTick> tick =
            DecodePriceNotice(*kxtest::NoticeMessage("price", c.body));
        // Has to stop the test on failure, since the lines below dereference the optional.
        ASSERT_TRUE(tick) << c.what;
        EXPECT_EQ(PriceTopic::Quote, tick->topic) << c.what;
        // Every row must name a symbolCode, because the lookup's result is dereferenced unchecked.
        EXPECT_EQ(*BodyField(c.body, "symbolCode"), tick->pair) << c.what;
        EXPECT_EQ(c.bid, tick->bid.text) << c.what << ": " << DumpTick(*tick);
        EXPECT_EQ(c.ask, tick->ask.text) << c.what << ": " << DumpTick(*tick);
        EXPECT_EQ(c.bidAmount, tick->bidAmount.digits) << c.what << ": " << DumpTick(*tick);
        EXPECT_EQ(c.mid, tick->mid) << c.what << ": " << DumpTick(*tick);
        // Presence follows from the field being in the body, not from its being readable: "150.1x"
        // counts as present although its text is "-".
        EXPECT_EQ(BodyField(c.body, "bidPrice") != nullptr, tick->bid.present) << c.what;
    }
}

TEST_F(PriceTickTest, TradeNoticesReadEveryPriceWithoutItsSeparators) {
    const std::optional<PriceTick> tick =
        DecodePriceNotice(*kxtest::NoticeMessage("tradeprice", {{"productId", "SPOT_USD/JPY"},
                                                                {"symbolCode", "USD/JPY"},
                                                                {"lastPrice", "1,150.5"},
                                                                {"volume", "12,345.00"},
                                                                {"diff", "-1,000.25"},
                                                                {"openPrice", "1,149.5"},
                                                                {"highPrice", "1,151"},
                                                                {"lowPrice", "1,149.019"},
                                                                {"prevSettPrice", "0"}}));
    ASSERT_TRUE(tick);
    EXPECT_EQ(PriceTopic::Trade, tick->topic);
    // The last price and the change are read like every other price: a separator does not cut
    // the number short ("1,150.5" is not 1).
    EXPECT_EQ("1150.500", tick->last.text) << DumpTick(*tick);
    EXPECT_DOUBLE_EQ(1150.5, tick->last.value);
    // The sign stays when the separator goes: "-1,000.25" with three decimals is -1000.250.
    EXPECT_EQ("-1000.250", tick->change.text);
    EXPECT_EQ("1149.500", tick->open.text);
    EXPECT_EQ("1151.000", tick->high.text);
    EXPECT_EQ("1149.019", tick->low.text);
    EXPECT_EQ("0.000", tick->settlement.text);
    // A zero price still has a text, "0.000" and not "-", so code that treats zero as no price has
    // to ask IsNonZero.
    EXPECT_FALSE(tick->settlement.IsNonZero());
    EXPECT_EQ("12,345", tick->volume.whole) << "the volume keeps its separators for display";
    // Both forms drop the fraction of "12,345.00"; digits loses the comma as well.
    EXPECT_EQ("12345", tick->volume.digits);
    EXPECT_DOUBLE_EQ(12345, tick->volume.value);
    // Quote fields are not read from a trade notice, and its fields are found by their names.
    EXPECT_FALSE(tick->bid.present);
    ASSERT_NE(nullptr, tick->Field("volume"));
    // The raw text stays as it was sent, fraction and separators included.
    EXPECT_EQ("12,345.00", tick->Field("volume")->raw);
    EXPECT_EQ(nullptr, tick->Field("bidPrice"));
    EXPECT_EQ("SPOT_USD/JPY", tick->Field("productId")->raw);
    EXPECT_EQ("USD/JPY", tick->Field("symbolCode")->raw);
    // This name was not among the fields given to the notice, and the lookup answers null for it,
    // not an empty field.
    EXPECT_EQ(nullptr, tick->Field("notificationType"));
}

// Malformed notices decode to nothing; malformed fields count as absent or as no number.
TEST_F(PriceTickTest, MalformedNoticesAndFields) {
    struct Case {
        const char* what;
        const char* type;
        MessageFields body;
    };
    // The pair code decides about the whole notice: a readable bid does not save one whose code is
    // lacking or empty. The last row has a good body, so only its type can be the reason it is
    // dropped.
    const Case dropped[] = {
        {"no pair code", "price", {{"bidPrice", "150.1"}}},
        {"an empty pair code", "price", {{"symbolCode", ""}, {"bidPrice", "150.1"}}},
        {"another notice type", "order", {{"symbolCode", "USD/JPY"}, {"bidPrice", "150.1"}}},
    };
    for (const Case& c : dropped) {
        EXPECT_FALSE(DecodePriceNotice(*kxtest::NoticeMessage(c.type, c.body))) << c.what;
    }

    // A price field that holds a list is not a price: absent.
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> notice =
        kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"}, {"askPrice", ""}});
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("bidPrice"));
    // Set on the finished message because MessageFields carries only texts.
    notice->setFieldValue("bidPrice", list);
    const std::optional<PriceTick> tick = DecodePriceNotice(*notice);
    ASSERT_TRUE(tick);
    EXPECT_FALSE(tick->bid.present) << DumpTick(*tick);
    // An absent price and an unreadable one share this text; only the present flag tells them
    // apart.
    EXPECT_EQ("-", tick->bid.text);
    // An empty price is there but is no number.
    EXPECT_TRUE(tick->ask.present);
    EXPECT_FALSE(tick->ask.number);
    EXPECT_EQ("-", tick->ask.text);
    EXPECT_EQ("", tick->mid);
}

// The steps build on each other: every tick is applied to the row the earlier ones left, so their
// order matters.
TEST_F(PriceTickTest, TheTableKeepsOnlySubscribedPairs) {
    CPriceInfoTable table;
    table["USD/JPY"] = std::make_unique<CPriceInfo>();
    table["USD/JPY"]->currencyPair = "USD/JPY";
    // The row lives on the heap behind a unique_ptr, so the reference stays good as long as that
    // entry is neither replaced nor erased.
    CPriceInfo& usdJpy = *table["USD/JPY"];
    const auto apply = [&](const char* type, const MessageFields& body) {
        const std::optional<PriceTick> tick = DecodePriceNotice(*kxtest::NoticeMessage(type, body));
        // False means either that the notice did not decode or that the table refused the tick.
        // The && keeps an empty optional from being dereferenced.
        return tick && ApplyPriceTick(table, *tick);
    };

    EXPECT_FALSE(apply("price", {{"symbolCode", "EUR/USD"}, {"bidPrice", "1.1"}}));
    // A refused tick must not leave a row behind. A lookup with operator[] would add one for
    // EUR/USD and make the size 2.
    EXPECT_EQ(1u, table.size());

    ASSERT_TRUE(apply("price", {{"symbolCode", "USD/JPY"},
                                {"bidPrice", "150.123"},
                                {"askPrice", "150.126"},
                                {"bidAmount", "1,000.00"}}));
    // priceText7 receives the tick's mid price.
    EXPECT_EQ("150.1245", usdJpy.priceText7);
    EXPECT_EQ("1000", usdJpy.bidLimit);
    // A bid that is not a number shows as no price, and the mid price stays the last good one.
    ASSERT_TRUE(apply("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", "n/a"}}));
    EXPECT_EQ("-", usdJpy.bidStreamingPrice);
    // This notice had no askPrice, and an absent field leaves the stored text alone, unlike the
    // unreadable bid, which replaces it.
    EXPECT_EQ("150.126", usdJpy.askStreamingPrice);
    EXPECT_EQ("150.1245", usdJpy.priceText7);

    // A last price written with a separator is a trade at that price, not at 1.
    ASSERT_TRUE(apply("tradeprice", {{"symbolCode", "USD/JPY"},
                                     {"lastPrice", "1,150.5"},
                                     {"volume", "1,200.00"},
                                     {"prevSettPrice", "1,149"}}));
    EXPECT_EQ("1150.500", usdJpy.tradePrice);
    // Taken from the amount's digits, so "1,200.00" arrives without its comma and fraction.
    EXPECT_EQ("1200", usdJpy.tradeVolum);
    EXPECT_EQ("1149.000", usdJpy.settlementPrice);
}

}  // namespace
