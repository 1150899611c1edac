/*
 * Checks, as whole strings, the complaints that the order checks return for single, If-Done, OCO,
 * If-Done-OCO and change orders, so wording, labels and the order of lines all count. The fixture
 * builds a fresh master for each test; a test fills a request block with codes, sets the typed
 * texts beside it, hands both to a check and compares the result, an empty string meaning that the
 * order passes. Most tests run a table of cases that each alter one passing order. Block and texts
 * must be kept in step, because a typed symbol or amount that differs from the block's is itself a
 * complaint.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KXBizManager/addin/AddinChannel.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/OrderChecks.h"

namespace {

// The shipped message and code tables, and three products: USD/JPY (3 decimals, at most 5000 per
// order), TRY/JPY (2 decimals), EUR/USD (5 decimals).
class OrderChecksTest : public ::testing::Test {
protected:
    // The folder is set before the reload so that the message and code tables can be found; the
    // expected texts below depend on them. GoogleTest builds a new fixture for every test, so no
    // product row carries over.
    void SetUp() override {
        master.SetProgramFolder(KX_RESOURCES_DIR);
        master.ReloadMasterFiles();
        Add("USD/JPY", 3, "5000");
        Add("TRY/JPY", 2, "5000");
        Add("EUR/USD", 5, "5000");
    }
    // The maximum goes in as text and the decimals as a number, as the row holds them. Fields not
    // named here stay zeroed.
    void Add(const char* pair, int32_t decimals, const char* maximum) {
        tagRSS_MASTER_INFO row{};
        PutRssText(row.currencyPair, pair);
        PutRssText(row.maxOrderQty, maximum);
        row.priceDecimals = decimals;
        master.StoreMasterRow(row);
    }
    rss::CMasterManager master;
};

// The message texts of the shipped table, as the complaints must read.
std::string Required(const std::string& label) {
    // Each message ends in a newline, so the expected text for several complaints is their plain
    // concatenation, in the order in which the check reports them.
    return label + "を入力してください。\n";
}
std::string Invalid(const std::string& label) {
    return label + "が正しくありません。\n";
}
// The bounds are passed as text because they depend on the product's decimals: 3 decimals give
// 0.001 to 9999.999 and 2 decimals give 0.01 to 99999.99. Both upper bounds are 8 characters long,
// the same as the input limit in kTooLong.
std::string Range(const std::string& label, const std::string& low, const std::string& high) {
    return label + "は" + low + "～" + high + "の範囲で入力してください。\n";
}
// The cases put the label and a half-width colon before this text, as in "価格:", while the expiry
// complaint for trigger-limit orders takes a full-width "：". The comparison is exact, so the two
// must not be mixed up.
const std::string kPriceDecimals = "価格の小数点以下の桁数が正しくありません。\n";
const std::string kTrailDecimals = "トレール値幅の小数点以下の桁数が正しくありません。\n";
const std::string kTooLong = "入力は8文字以内にしてください。\n";
const std::string kAboveMaximum = "数量が1回あたりの最大発注数量を超えています。\n";
const std::string kNoSuchDay = "有効日時：存在しない日付です。\n";
const std::string kBadTime = "有効日時の時刻(HHMM)が正しくありません。\n";
const std::string kIncomplete = "有効日時は日付と時刻の両方を入力してください。\n";
const std::string kTriggerLimitExpiry = "逆指値(指値)注文では無期限・日時指定は選択できません。\n";

// A single limit order that passes, as FXONEORDER writes it, and the texts typed for it.
struct SingleOrder {
    tagRSS_ORDER_REQUEST block{};
    rss::SingleOrderTexts texts{"USD/JPY", "買", "新規", "指値", "", "当日", "", "1000"};
    bool autoNetting = false;
    SingleOrder() {
        PutRssText(block.currencyPair, "USD/JPY");
        PutRssText(block.compositeType, "0");
        PutRssText(block.orderType, "0");
        // "3" goes with 買 here, and "1" goes with 売 in the composite tests.
        PutRssText(block.buySellType, "3");
        PutRssText(block.orderPrice, "150.123");
        PutRssText(block.orderQty, "1000");
        PutRssText(block.expirationType, "0");
        PutRssText(block.isCloseOrder, "0");
    }
};

TEST_F(OrderChecksTest, SingleOrderComplaintsInTheirOrder) {
    struct Case {
        const char* what;
        // Edits a fresh passing order, so the expected text comes from this change alone.
        std::function<void(SingleOrder&)> change;
        std::string expected;
    };
    // The price rows separate complaints that look alike. "abc" gives the range line, but
    // "150.1a", which starts with digits, gives "not correct". "150.1230" passes although it has 4
    // digits after the point, since the last is a zero, while "150.1234" is refused. "150.1.2"
    // counts as a decimals error. "01234.567" would be in range with 3 decimals, yet its 9
    // characters are one too many.
    const Case cases[] = {
        {"passes", [](SingleOrder&) {}, ""},
        {"three lines in order",
         [](SingleOrder& o) {
             // Side code and side text are both empty, so the side is reported as required. The
             // execution code is empty but "逆" was typed, so that one is reported as not correct.
             // The amount 0 lies below the range.
             PutRssText(o.block.buySellType, "");
             o.texts.side = "";
             PutRssText(o.block.orderType, "");
             o.texts.execCond = "逆";
             PutRssText(o.block.orderQty, "0");
             o.texts.orderAmt = "0";
         },
         Required("売買") + Invalid("執行条件") + Range("数量", "1", "99999")},
        {"unknown open-close text", [](SingleOrder& o) { PutRssText(o.block.isCloseOrder, ""); },
         Invalid("新規決済")},
        {"auto-netting asks no open-close",
         [](SingleOrder& o) {
             // Code and text are both empty, which would be a complaint without auto-netting.
             PutRssText(o.block.isCloseOrder, "");
             o.texts.openClose = "";
             o.autoNetting = true;
         },
         ""},
        {"price of letters: range only",
         [](SingleOrder& o) { PutRssText(o.block.orderPrice, "abc"); },
         Range("価格", "0.001", "9999.999")},
        {"digits then a letter", [](SingleOrder& o) { PutRssText(o.block.orderPrice, "150.1a"); },
         Invalid("価格")},
        {"4 decimals", [](SingleOrder& o) { PutRssText(o.block.orderPrice, "150.1234"); },
         "価格:" + kPriceDecimals},
        {"4 decimals, the last a zero",
         [](SingleOrder& o) { PutRssText(o.block.orderPrice, "150.1230"); }, ""},
        {"two points", [](SingleOrder& o) { PutRssText(o.block.orderPrice, "150.1.2"); },
         "価格:" + kPriceDecimals},
        {"9 characters", [](SingleOrder& o) { PutRssText(o.block.orderPrice, "01234.567"); },
         "価格:" + kTooLong},
        {"empty streaming price",
         [](SingleOrder& o) {
             PutRssText(o.block.orderType, "3");
             PutRssText(o.block.orderPrice, "");
         },
         Required("価格")},
        {"2-decimal range",
         [](SingleOrder& o) {
             // The symbol changes in block and texts together, or the product itself would be
             // refused. With 2 decimals the upper bound is 99999.99, so 100000 is just above it.
             PutRssText(o.block.currencyPair, "TRY/JPY");
             o.texts.symbol = "TRY/JPY";
             PutRssText(o.block.orderPrice, "100000");
         },
         Range("価格", "0.01", "99999.99")},
        {"amount with a point",
         [](SingleOrder& o) {
             PutRssText(o.block.orderQty, "1.5");
             o.texts.orderAmt = "1.5";
         },
         Invalid("数量")},
        {"amount 100000",
         [](SingleOrder& o) {
             // 100000 is above the general limit and also above the product's 5000, but only the
             // range line is expected: the amount checks stop at the first complaint.
             PutRssText(o.block.orderQty, "100000");
             o.texts.orderAmt = "100000";
         },
         Range("数量", "1", "99999")},
        {"amount above the product's maximum",
         [](SingleOrder& o) {
             PutRssText(o.block.orderQty, "5001");
             // The spaces around the typed amount must not make it count as different from the
             // block's "5001", which is one above the product's 5000.
             o.texts.orderAmt = " 5001 ";
         },
         kAboveMaximum},
        {"trigger without trail code, trigger price empty",
         [](SingleOrder& o) {
             // Execution "1" takes its price from triggerPrice, which is still empty here, so the
             // complaint names the trigger price. The trail code is empty too, and the typed text
             // matches no code, which adds the second line.
             PutRssText(o.block.orderType, "1");
             PutRssText(o.block.orderPrice, "");
             o.texts.trailOrder = "たぶん";
         },
         Required("トリガ価格") + Invalid("トレール")},
        {"trail without width",
         [](SingleOrder& o) {
             PutRssText(o.block.orderType, "1");
             PutRssText(o.block.triggerPrice, "150");
             // The typed trail text stays empty, yet the trail setting draws no complaint because
             // the block's code is known. Only the missing width is reported.
             PutRssText(o.block.trailFlg, "1");
         },
         Required("トレール値幅")},
        {"trail width decimals",
         [](SingleOrder& o) {
             PutRssText(o.block.orderType, "1");
             PutRssText(o.block.triggerPrice, "150");
             PutRssText(o.block.trailFlg, "1");
             // Four decimals against the 3 of USD/JPY: the width follows the product's price
             // decimals but has a message of its own.
             PutRssText(o.block.trailDistance, "0.1234");
         },
         "トレール値幅:" + kTrailDecimals},
        {"trail width letter",
         [](SingleOrder& o) {
             PutRssText(o.block.orderType, "1");
             PutRssText(o.block.triggerPrice, "150");
             PutRssText(o.block.trailFlg, "1");
             PutRssText(o.block.trailDistance, "1a");
         },
         Invalid("トレール値幅")},
        {"market: no price, no expiry",
         [](SingleOrder& o) {
             PutRssText(o.block.orderType, "2");
             PutRssText(o.block.orderPrice, "");
             // Code and typed text are both emptied, so a pass proves that a market order is not
             // asked for an expiry at all, nor for the price emptied above.
             PutRssText(o.block.expirationType, "");
             o.texts.expirationType = "";
         },
         ""},
        {"expiry missing", [](SingleOrder& o) { PutRssText(o.block.expirationType, ""); },
         Invalid("有効期限")},
        {"trigger-limit with 無期限 or 日時指定: one line, no date check",
         [](SingleOrder& o) {
             // Expiry "3" asks for a date, and none is given. The expiry type is already refused
             // for a trigger-limit order, so no second line about the missing date may follow.
             PutRssText(o.block.orderType, "12");
             PutRssText(o.block.triggerPrice, "150");
             PutRssText(o.block.expirationType, "3");
         },
         "有効期限：" + kTriggerLimitExpiry},
        {"trigger-limit 無期限",
         [](SingleOrder& o) {
             PutRssText(o.block.orderType, "12");
             PutRssText(o.block.triggerPrice, "150");
             PutRssText(o.block.expirationType, "2");
         },
         "有効期限：" + kTriggerLimitExpiry},
    };
    for (const Case& c : cases) {
        SingleOrder order;
        c.change(order);
        EXPECT_EQ(rss::CheckSingleOrder(master, order.block, order.texts, order.autoNetting),
                  c.expected)
            << c.what;
    }
}

TEST_F(OrderChecksTest, ExpiryDateAndTime) {
    struct Case {
        const char* typed;
        std::string expected;
    };
    // Completeness is judged before the calendar: "2024131215" has month 13 but no time, and is
    // reported as incomplete. Given a time, the same month is a day that does not exist, and so is
    // a date with letters in it. 20240229 passes as a leap day and 20230229 does not. Minute 60
    // and hour 25 are refused as times.
    const Case cases[] = {
        {"202402291530", ""},         {"202302291530", kNoSuchDay}, {"202402292460", kBadTime},
        {"202402292400", ""},  // hours below 25 pass
        {"2024022915", kIncomplete},  {"", Required("有効日時")},   {"2024131215", kIncomplete},
        {"202413121500", kNoSuchDay}, {"2024ab121500", kNoSuchDay}, {"202402122500", kBadTime},
    };
    for (const Case& c : cases) {
        SingleOrder order;
        const std::string typed = c.typed;
        PutRssText(order.block.expirationType, "3");
        // The first 8 characters become the date, and the last 4 become the time only when exactly
        // 12 were typed. "2024022915" thus leaves the time empty, which is how the incomplete
        // cases arise.
        if (typed.size() >= 8) {
            PutRssText(order.block.expirationYmd, typed.substr(0, 8));
        }
        if (typed.size() == 12) {
            PutRssText(order.block.expirationHm, typed.substr(8, 4));
        }
        order.texts.expirationType = "日時指定";
        order.texts.expirationDT = c.typed;
        EXPECT_EQ(rss::CheckSingleOrder(master, order.block, order.texts, false), c.expected)
            << c.typed;
    }
    // A date field of another length.
    EXPECT_EQ(rss::CheckExpiration(master, "3", "2024021", "1500", "x"),
              "有効日時の日付は8桁(YYYYMMDD)で入力してください。\n");
    // Expiry "0" needs no date, so empty fields are not a complaint.
    EXPECT_EQ(rss::CheckExpiration(master, "0", "", "", ""), "");
}

// A typed symbol or amount the block cannot hold whole was cut to another one: "USD/JPYX" became
// USD/JPY, and an amount of sixteen characters "0000000000000010" became 1.
TEST_F(OrderChecksTest, SymbolOrAmountTheBlockCannotHoldIsRefused) {
    // The block keeps its valid "USD/JPY", so the mismatch with the typed text is the only sign
    // that the symbol was cut.
    SingleOrder symbol;
    symbol.texts.symbol = "USD/JPYX";
    PutRssText(symbol.block.orderPrice, "99999");  // out of USD/JPY's range: not judged
    EXPECT_EQ(rss::CheckSingleOrder(master, symbol.block, symbol.texts, false), Invalid("商品"));

    SingleOrder amount;
    amount.texts.orderAmt = "0000000000000010";
    PutRssText(amount.block.orderQty, "0000000000000010");
    // Confirms the cut before the check is judged: the 16-byte field keeps 15 characters and the
    // terminator, so the final 0 is lost and the value 10 turns into 1.
    ASSERT_EQ(GetRssText(amount.block.orderQty), "000000000000001");
    EXPECT_EQ(rss::CheckSingleOrder(master, amount.block, amount.texts, false), Invalid("数量"));

    // Block and text agree here, but the master has no such product. Without its decimals and
    // maximum, price and amount are not judged: the 11-character price would otherwise draw a
    // complaint as well.
    SingleOrder unknown;
    unknown.texts.symbol = "XXX/YYY";
    PutRssText(unknown.block.currencyPair, "XXX/YYY");
    PutRssText(unknown.block.orderPrice, "99999.12345");
    PutRssText(unknown.block.orderQty, "99999");
    unknown.texts.orderAmt = "99999";
    EXPECT_EQ(rss::CheckSingleOrder(master, unknown.block, unknown.texts, false), Invalid("商品"));
}

// Guards a price typed with a NUL ("140\0.5"), which was checked as the text before the NUL and
// ordered at 140: every price field is checked as it was typed.
TEST_F(OrderChecksTest, APriceCutByANulIsRefused) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the characters after the NUL, giving a length of 6; a plain const char*
    // would end at "140". The point after \0 matters too, since an octal digit there would become
    // part of the escape.
    const std::string_view cut = "140\0.5"sv;
    struct Case {
        const char* execution;
        // A pointer to a member of type char[18], so one loop can aim at different price fields
        // without losing the array's size.
        char (tagRSS_ORDER_REQUEST::*field)[18];
        std::string complaint;
    };
    for (const Case& c : {Case{"0", &tagRSS_ORDER_REQUEST::orderPrice, Invalid("価格")},
                          Case{"1", &tagRSS_ORDER_REQUEST::triggerPrice, Invalid("トリガ価格")},
                          Case{"12", &tagRSS_ORDER_REQUEST::triggerPrice, Invalid("トリガ価格")}}) {
        SingleOrder order;
        PutRssText(order.block.orderType, c.execution);
        // Set before the field under test, because the trigger rows overwrite it with the cut text
        // below. The trail code "0" keeps execution "1" from adding a complaint about the trail.
        PutRssText(order.block.triggerPrice, "149");
        PutRssText(order.block.trailFlg, "0");
        PutRssText(order.block.*c.field, cut);
        // Reading the field back shows only "140". The typed texts are left unchanged, so the
        // check has to notice the rest from the field itself.
        ASSERT_EQ(GetRssText(order.block.*c.field), "140") << "the field holds the cut text";
        EXPECT_EQ(rss::CheckSingleOrder(master, order.block, order.texts, false), c.complaint)
            << c.execution;
    }
    // A trail width.
    SingleOrder trail;
    PutRssText(trail.block.orderType, "1");
    PutRssText(trail.block.triggerPrice, "149");
    PutRssText(trail.block.trailFlg, "1");
    PutRssText(trail.block.trailDistance, "0.5\0x"sv);
    EXPECT_EQ(rss::CheckSingleOrder(master, trail.block, trail.texts, false),
              Invalid("トレール値幅"));
}

// Legs written as the composite order functions write them.
struct Leg {
    // The tests fill this by position, so the order of the members matters: execution, side,
    // price, trigger, expiry, date, time.
    const char* execution;
    const char* side;
    const char* price;
    const char* trigger;
    const char* expiry;
    const char* date;
    const char* time;
};

// Writes one leg by byte offset. The legs start 11 bytes into the block and take 73 bytes each: 3
// + 2 + 18 + 18 + 16 + 2 + 9 + 5. Leg 1 therefore starts at byte 84 and leg 2 at byte 157. The
// offsets and sizes must follow the layout of tagRSS_ORDER_REQUEST; the compiler does not notice
// if they drift apart.
void PutLeg(tagRSS_ORDER_REQUEST& block, int leg, const Leg& l) {
    char* base = reinterpret_cast<char*>(&block) + 11 + 73 * leg;
    PutRssText(base + 0, 3, l.execution);
    PutRssText(base + 3, 2, l.side);
    PutRssText(base + 5, 18, l.price);
    PutRssText(base + 23, 18, l.trigger);
    // Every leg gets the amount 1000, matching the amount typed in the texts of the composite
    // tests.
    PutRssText(base + 41, 16, "1000");
    PutRssText(base + 57, 2, l.expiry);
    PutRssText(base + 59, 9, l.date);
    PutRssText(base + 68, 5, l.time);
}

// The method code is "1" for If-Done, "3" for OCO and "5" for If-Done-OCO. Without a third leg its
// bytes stay zero. The open-close code is left empty, so the OCO tests set it afterwards.
tagRSS_ORDER_REQUEST Composite(const char* method, const char* symbol, const Leg& a, const Leg& b,
                               const Leg* c = nullptr) {
    tagRSS_ORDER_REQUEST block{};
    PutRssText(block.currencyPair, symbol);
    PutRssText(block.compositeType, method);
    PutLeg(block, 0, a);
    PutLeg(block, 1, b);
    if (c) {
        PutLeg(block, 2, *c);
    }
    return block;
}

TEST_F(OrderChecksTest, IfDoneLegsAndTheirLabels) {
    const Leg ifLimit{"0", "3", "150.1", "", "0", "", ""};
    const Leg doneLimit{"0", "1", "151", "", "0", "", ""};
    rss::IfDoneTexts texts{"USD/JPY", "買", "指値", "当日", "", "売", "指値", "当日", "", "1000"};
    struct Case {
        const char* what;
        Leg first;
        Leg second;
        std::function<void(rss::IfDoneTexts&)> typed;
        std::string expected;
    };
    // A leg whose execution is refused gets no price check, which is why "abc" in the market leg
    // adds no line. The legs are otherwise judged separately, the If leg first: a refused expiry
    // type there does not stop the date check of the Done leg, where 20230229 does not exist.
    const Case cases[] = {
        {"passes", ifLimit, doneLimit, [](rss::IfDoneTexts&) {}, ""},
        {"market If leg: no price chain",
         {"2", "3", "abc", "", "0", "", ""},
         doneLimit,
         [](rss::IfDoneTexts&) {},
         "If注文の" + Invalid("執行条件")},
        {"empty If side, unknown Done side",
         {"0", "", "150.1", "", "0", "", ""},
         {"0", "", "151", "", "0", "", ""},
         [](rss::IfDoneTexts& t) {
             // Both side codes are empty in the block; only the typed texts differ, giving "please
             // enter" for the If leg and "not correct" for the Done leg.
             t.ifSide = "";
             t.doneSide = "両方";
         },
         Required("If注文の売買") + Invalid("Done注文の売買")},
        {"trigger-limit If with 無期限; Done date still checked",
         {"12", "3", "150.1", "150", "2", "", ""},
         {"0", "1", "151", "", "3", "20230229", "1200"},
         [](rss::IfDoneTexts& t) { t.doneExpirationDT = "202302291200"; },
         "If注文の有効期限：" + kTriggerLimitExpiry + "Done注文の" + kNoSuchDay},
        {"Done trigger digits and a letter",
         ifLimit,
         {"1", "1", "", "150.1a", "0", "", ""},
         [](rss::IfDoneTexts&) {},
         Invalid("Done注文のトリガ価格")},
        {"Done price out of range",
         ifLimit,
         {"0", "1", "10000", "", "0", "", ""},
         [](rss::IfDoneTexts&) {},
         Range("Done注文の価格", "0.001", "9999.999")},
        {"If price decimals",
         {"0", "3", "150.1234", "", "0", "", ""},
         doneLimit,
         [](rss::IfDoneTexts&) {},
         "If注文の価格:" + kPriceDecimals},
    };
    for (const Case& c : cases) {
        // Edits a copy, so that one case's texts do not reach the next.
        rss::IfDoneTexts typed = texts;
        c.typed(typed);
        const tagRSS_ORDER_REQUEST block = Composite("1", "USD/JPY", c.first, c.second);
        EXPECT_EQ(rss::CheckIfDoneOrder(master, block, typed), c.expected) << c.what;
    }
}

TEST_F(OrderChecksTest, OcoLegsAndTheirLabels) {
    const rss::OcoTexts texts{"USD/JPY", "買", "新規", "指値", "トリガ", "当日", "", "1000"};
    const Leg limit{"0", "3", "150.1", "", "0", "", ""};
    const Leg trigger{"1", "3", "149.5", "", "0", "", ""};  // its price in the order-price slot
    struct Case {
        const char* what;
        Leg first;
        Leg second;
        const char* openClose;
        bool autoNetting;
        std::string expected;
    };
    // The first leg must be a limit and the second a trigger, so swapping them has both refused.
    // Open-close and expiry belong to the pair and are labelled "OCO注文の": both legs carry the
    // impossible date 20250229, but it is reported once.
    const Case cases[] = {
        {"passes", limit, trigger, "0", false, ""},
        {"legs swapped",
         {"1", "3", "150.1", "", "0", "", ""},
         {"0", "3", "149.5", "", "0", "", ""},
         "0",
         false,
         "OCO1注文の" + Invalid("執行条件") + "OCO2注文の" + Invalid("執行条件")},
        {"OCO2 price digits and a letter",
         limit,
         {"1", "3", "149.5a", "", "0", "", ""},
         "0",
         false,
         Invalid("OCO2注文のトリガ価格")},
        {"open-close unknown", limit, trigger, "", false, Invalid("OCO注文の新規決済")},
        {"auto-netting: no open-close", limit, trigger, "", true, ""},
        {"date of the pair checked once",
         {"0", "3", "150.1", "", "3", "20250229", "1200"},
         {"1", "3", "149.5", "", "3", "20250229", "1200"},
         "0",
         false,
         "OCO注文の" + kNoSuchDay},
    };
    for (const Case& c : cases) {
        tagRSS_ORDER_REQUEST block = Composite("3", "USD/JPY", c.first, c.second);
        PutRssText(block.isCloseOrder, c.openClose);
        rss::OcoTexts typed = texts;
        // Typed for every case, though only the last has expiry "3". The others show that a typed
        // date is ignored when the expiry type does not use it.
        typed.expirationDT = "202502291200";
        EXPECT_EQ(rss::CheckOcoOrder(master, block, typed, c.autoNetting), c.expected) << c.what;
    }
}

TEST_F(OrderChecksTest, IfDoneOcoLegsAndTheirLabels) {
    const rss::IfDoneOcoTexts texts{"TRY/JPY", "買",     "指値", "当日", "",    "売",
                                    "指値",    "トリガ", "当日", "",     "1000"};
    const Leg ifLimit{"0", "3", "25.1", "", "0", "", ""};
    const Leg oco1{"0", "1", "26", "", "0", "", ""};
    const Leg oco2{"1", "1", "", "24", "0", "", ""};  // its price in the trigger slot
    struct Case {
        const char* what;
        Leg first;
        Leg second;
        Leg third;
        std::string expected;
    };
    // With TRY/JPY's 2 decimals, a trigger of 100000 is too high and a price of 0 too low. A bad
    // trigger in the If leg is labelled "価格" here, not "トリガ価格" as in the Done leg of an If-Done
    // order. In the last case OCO1 is refused for its execution, and its expiry "3" without a date
    // then adds no line.
    const Case cases[] = {
        {"passes", ifLimit, oco1, oco2, ""},
        {"OCO2 price 100000",
         ifLimit,
         oco1,
         {"1", "1", "", "100000", "0", "", ""},
         Range("OCO2注文のトリガ価格", "0.01", "99999.99")},
        {"OCO1 price out of range",
         ifLimit,
         {"0", "1", "0", "", "0", "", ""},
         oco2,
         Range("OCO1注文の価格", "0.01", "99999.99")},
        {"If trigger digits and a letter",
         {"1", "3", "", "25a", "0", "", ""},
         oco1,
         oco2,
         Invalid("If注文の価格")},
        {"OCO expiry after a trigger-limit OCO1: no date check",
         ifLimit,
         {"12", "1", "26", "", "3", "", ""},
         oco2,
         "OCO1注文の" + Invalid("執行条件")},
    };
    for (const Case& c : cases) {
        const tagRSS_ORDER_REQUEST block = Composite("5", "TRY/JPY", c.first, c.second, &c.third);
        EXPECT_EQ(rss::CheckIfDoneOcoOrder(master, block, texts), c.expected) << c.what;
    }
}

TEST_F(OrderChecksTest, CompositeAmountChainStopsAtItsFirstComplaint) {
    const Leg limit{"0", "3", "150.1", "", "0", "", ""};
    const Leg trigger{"1", "3", "149.5", "", "0", "", ""};
    tagRSS_ORDER_REQUEST block = Composite("3", "USD/JPY", limit, trigger);
    PutRssText(block.isCloseOrder, "0");
    // The typed amount below is "0" as well; if it differed from the block, the complaint would be
    // about the amount's form instead of its range.
    PutRssText(block.orderQty, "0");
    const rss::OcoTexts texts{"USD/JPY", "買", "新規", "指値", "トリガ", "当日", "", "0"};
    EXPECT_EQ(rss::CheckOcoOrder(master, block, texts, false), Range("数量", "1", "99999"));

    // 5001 lies within 1 to 99999, so the chain goes on to the product's maximum of 5000.
    PutRssText(block.orderQty, "5001");
    const rss::OcoTexts above{"USD/JPY", "買", "新規", "指値", "トリガ", "当日", "", "5001"};
    EXPECT_EQ(rss::CheckOcoOrder(master, block, above, false), kAboveMaximum);
}

TEST_F(OrderChecksTest, ChangeBlockPriceThenAmount) {
    tagRSS_MODIFY_REQUEST block{};
    PutRssText(block.currencyPair, "USD/JPY");
    PutRssText(block.orderPrice, "");
    // The amount is a number in this block, not text, so there is no typed amount to compare it
    // with.
    block.orderQty = 0;
    EXPECT_EQ(rss::CheckModifyOrder(master, block, "2"),
              Required("価格") + Range("数量", "1", "99999"));
    PutRssText(block.orderPrice, "150.1234");
    block.orderQty = 6000;
    EXPECT_EQ(rss::CheckModifyOrder(master, block, "2"), "価格:" + kPriceDecimals + kAboveMaximum);
    // The last argument selects what is judged: "2" covers price and amount, "1" the amount alone,
    // and "3" neither. The block still holds the 4-decimal price and the amount 6000, so the lines
    // that disappear show which checks were skipped.
    EXPECT_EQ(rss::CheckModifyOrder(master, block, "1"), kAboveMaximum);
    EXPECT_EQ(rss::CheckModifyOrder(master, block, "3"), "");
}

}  // namespace
