// Order requests: the fields each submit function sets for each order kind, the choice of
// request, cancels, settle-all and netting, and that every field sent is one the gateway's
// message definitions carry (the wire-format coverage table).
#include "KXBizManager/submit/OrderSubmit.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "kxtest/FakeMasterData.h"
#include "lists/PagedListTestSupport.h"

namespace {

using namespace listtest;

// A screen: a bridge object with its own window.
class SubmitRequester : public CVodavoZeverWnd {
public:
    // The window member is built after the bridge base but before this body runs, so its handle
    // exists here. Its callback just answers 0 to whatever message it gets.
    SubmitRequester() { SetRequesterWindow(window.handle()); }
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }
    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
};

// "name=value" for text fields, "name=[{a=1,b=2},...]" for lists of records, by name (the order
// of setting carries no meaning: the definitions order the wire). A one-blank value is "<blank>".
std::string Dump(const kxl::RecordData& record) {
    std::string out;
    for (const std::string& name : record.getFieldNames()) {
        const kxl::RefCountedPtr<kxl::FieldValue> value = record.getFieldValue(name);
        out += out.empty() ? "" : " ";
        out += name + "=";
        if (value && value->getFieldType() == kxl::FIELD_LIST) {
            const kxl::ListData& list = value->asList();
            out += "[";
            for (int32_t i = 0; i < list.getCount(); ++i) {
                std::string row = Dump(list.getElement(i)->asRecord());
                // A row comes back as "a=1 b=2"; its blanks become commas, so the whole list stays
                // a single word, as Sorted() needs when it splits the expected text at blanks. A
                // blank value is already "<blank>" by now and is not affected.
                for (char& c : row)
                    if (c == ' ')
                        c = ',';
                out += (i ? "," : "") + ("{" + row + "}");
            }
            out += "]";
        } else {
            // A field set to null shows as "<null>", an empty text as nothing after the "=", so
            // "KaiYakujoDATE=" still proves that the field was sent.
            const std::string text = value ? value->toString() : "<null>";
            out += text == " " ? "<blank>" : text;
        }
    }
    return out;
}

// The field names the coverage table lists for a message type (every line of the type).
std::set<std::string> CoveredFields(const std::string& type) {
    std::ifstream in(std::string(KX_SOURCE_DIR) +
                     "/../varenda-tradeagent/tests/data/gateway-requests.txt");
    EXPECT_TRUE(in.good());
    std::set<std::string> out;
    for (std::string line; std::getline(in, line);) {
        // Without a '#', find gives npos and substr keeps the whole line. Lines that are blank or
        // hold just a comment yield no first word and are skipped below.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first != type)
            continue;
        // A word is cut at '[', so an entry with a bracketed part counts under its bare name.
        // Names from several lines of one type are merged.
        for (std::string word; words >> word;)
            out.insert(word.substr(0, word.find('[')));
    }
    return out;
}

// The expected fields written in any order: sorted as Dump sorts them.
std::string Sorted(const std::string& fields) {
    std::istringstream in(fields);
    std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
    // Whole "name=value" words are compared. '=' sorts below letters, so "buySellType=3" comes
    // before "buySellTypeOco=1", as it does by name alone. Digits sort below '=', so this does not
    // hold for a name that is another one plus a digit. A list of records is one word and is not
    // reordered inside: write its fields in name order.
    std::sort(words.begin(), words.end());
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

class OrderSubmitTest : public AgentFixture {
protected:
    OrderSubmitTest() {
        // 10000 is the factor from lots to the amount sent: orderQty "2" goes out as orderAmount
        // 20000, a closeQty of 1 as 10000. Orders for a pair that is not added here are refused.
        master_.Add("USD/JPY", 3, 10000);
        LoginInfoManager()->GetAccountInfo()->isFifo = "0";
        LoginInfoManager()->GetAccountInfo()->KokyakuCD = "C0001";
    }
    // The dispatch test changes isFifo through the shared login manager; destroying it here keeps
    // the change out of the next test.
    ~OrderSubmitTest() override { DestroyLoginInfoManager(); }

    // Runs one submit on a fresh bridge (so no pacing delays it) and returns what the agent
    // received: one message, or null when nothing was sent.
    template <class Fn>
    MessagePtr Submit(Fn fn, OrderSubmitResult* result = nullptr) {
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        VodavoZeverWnd();
        agent().sent.clear();
        OrderSubmitResult r = fn();
        if (result)
            *result = r;
        // sent must be true when exactly one message reached the agent and false when none did;
        // the error text is printed when they disagree.
        EXPECT_EQ(r.sent, agent().sent.size() == 1) << r.error;
        if (agent().sent.empty())
            return MessagePtr();
        const MessagePtr m = agent().sent[0].message;
        EXPECT_EQ(1, static_cast<int>(m->header().getMessageKind()));
        // Every field sent must be one the message definitions carry to the gateway.
        const kxl::VodavoZeverMessage& body =
            m->getSubMessageCount() > 0 ? *m->getSubMessage(0) : *m;
        const std::string type = body.header().getMessageTypeId();
        const std::set<std::string> covered = CoveredFields(type);
        for (const std::string& name : body.getFieldNames())
            EXPECT_TRUE(covered.count(name)) << type << " " << name;
        return m;
    }

    // A limit order of 2 lots, expiring at a date and time.
    static void Fill(CLinkRegisterOrderInfo& o) {
        o.ClearAll();
        o.currencyPair = "USD/JPY";
        o.compositeType = "0";
        o.orderType = "0";
        o.buySellType = "3";
        // The five prices differ, so a value taken from the wrong leg shows in the dump. Fields
        // that an order kind must not send are filled as well: a limit order has a trigger price
        // here, and the test checks that it stays out of the message.
        o.orderPrice = "150.123";
        o.triggerPrice = "149.500";
        o.orderQty = "2";
        o.expirationType = "3";
        o.expirationYmd = "20261231";
        o.expirationHm = "1500";
        o.orderType2 = "1";
        o.buySellType2 = "1";
        o.orderPrice2 = "151.000";
        o.triggerPrice2 = "148.000";
        o.orderQty2 = "3";
        // Date and time go out with expiration type "3". The second leg has type "1", so its
        // filled date and time must be missing from the IFD and IFD-OCO messages.
        o.expirationType2 = "1";
        o.expirationYmd2 = "20270101";
        o.expirationHm2 = "0900";
        o.triggerPrice3 = "147.000";
        o.trailFlg = "0";
        o.trailDistance = "0.500";
        o.isCloseOrder = "0";
    }

    kxtest::FakeMasterData master_;
};

using SubmitFn = OrderSubmitResult (*)(CVodavoZeverWnd*, const CLinkRegisterOrderInfo*,
                                       OrderReplyRoute, const std::string&);

TEST_F(OrderSubmitTest, EachOrderKindSendsExactlyItsFields) {
    struct Case {
        const char* name;
        SubmitFn submit;
        std::function<void(CLinkRegisterOrderInfo&)> change;
        const char* path;
        const char* fields;
    };
    // Two contracts to close: K0 with version 5 and quantity 1, sent as orderAmount 10000, and K1
    // with version 6 and quantity 2, sent as 20000. The closing messages carry these amounts in
    // contractList and no orderAmount of their own.
    auto closeOf = [](CLinkRegisterOrderInfo& o) {
        o.isCloseOrder = "1";
        for (int i = 0; i < 2; ++i) {
            auto c = std::make_unique<CCloseCondition>();
            c->contractId = "K" + std::to_string(i);
            c->contractIdSubNo = "0";
            c->version = std::to_string(i + 5);
            c->closeQty = i + 1;
            o.closeConditions.push_back(std::move(c));
        }
    };
    // The field lists are complete: one field too many fails just like one missing. Which price a
    // later leg sends depends on the request: for a stop leg, IFD sends triggerPrice2 (148.000)
    // and OCO sends orderPrice2 (151.000), while IFD-OCO sends orderPrice2 as its first and
    // triggerPrice3 (147.000) as its second OCO price. An OCO message has a single amount, 20000
    // from orderQty; orderQty2 is not sent.
    const Case cases[] = {
        {"single limit", SubmitNewOrderSingleRequest_Imp, nullptr, kPathNewOrderSingle,
         "productId=SPOT_USD/JPY buySellType=3 orderPrice=150.123 orderType=0 expirationType=3 "
         "expirationYmd=20261231 expirationHm=1500 orderAmount=20000"},
        {"single market: no price, trigger or expiry", SubmitNewOrderSingleRequest_Imp,
         [](auto& o) { o.orderType = "2"; }, kPathNewOrderSingle,
         "productId=SPOT_USD/JPY buySellType=3 orderType=2 orderAmount=20000"},
        {"stop limit: both prices, no trail; no date without expiry type 3",
         SubmitNewOrderSingleRequest_Imp,
         [](auto& o) {
             o.orderType = "12";
             o.expirationType = "1";
         },
         kPathNewOrderSingle,
         "productId=SPOT_USD/JPY buySellType=3 orderPrice=150.123 triggerPrice=149.500 "
         "orderType=12 expirationType=1 orderAmount=20000"},
        {"stop without trail", SubmitNewOrderSingleRequest_Imp, [](auto& o) { o.orderType = "1"; },
         kPathNewOrderSingle,
         "productId=SPOT_USD/JPY buySellType=3 triggerPrice=149.500 trailFlg=0 orderType=1 "
         "expirationType=3 expirationYmd=20261231 expirationHm=1500 orderAmount=20000"},
        {"trailing stop", SubmitNewOrderSingleRequest_Imp,
         [](auto& o) {
             o.orderType = "1";
             // With trailFlg "1" the distance 0.500 is added; with "0", as in the row above, the
             // flag is sent alone though Fill() set a distance.
             o.trailFlg = "1";
         },
         kPathNewOrderSingle,
         "productId=SPOT_USD/JPY buySellType=3 triggerPrice=149.500 trailFlg=1 trailDistance=0.500 "
         "orderType=1 expirationType=3 expirationYmd=20261231 expirationHm=1500 "
         "orderAmount=20000"},
        {"streaming", SubmitNewOrderStreamingRequest_Imp, nullptr, kPathNewOrderStreaming,
         "productId=SPOT_USD/JPY buySellType=3 orderAmount=20000 orderPrice=150.123"},
        {"IFD: expiry types even for a market first leg", SubmitNewOrderIfdRequest_Imp,
         [](auto& o) { o.orderType = "2"; }, kPathNewOrderIfd,
         "productId=SPOT_USD/JPY buySellType1=3 buySellType2=1 orderType1=2 orderType2=1 "
         "triggerPrice2=148.000 orderAmount1=20000 orderAmount2=30000 expirationType1=3 "
         "expirationYmd1=20261231 expirationHm1=1500 expirationType2=1"},
        {"OCO: a market leg leaves its price out", SubmitNewOrderOcoRequest_Imp,
         [](auto& o) { o.orderType2 = "2"; }, kPathNewOrderOco,
         "productId=SPOT_USD/JPY buySellType=3 buySellTypeOco=1 orderPriceOco1=150.123 "
         "expirationType=3 expirationYmd=20261231 expirationHm=1500 orderAmount=20000"},
        {"OCO: stop leg priced from its order price", SubmitNewOrderOcoRequest_Imp, nullptr,
         kPathNewOrderOco,
         "productId=SPOT_USD/JPY buySellType=3 buySellTypeOco=1 orderPriceOco1=150.123 "
         "orderPriceOco2=151.000 expirationType=3 expirationYmd=20261231 expirationHm=1500 "
         "orderAmount=20000"},
        {"IFD-OCO", SubmitNewOrderIfdOcoRequest_Imp, nullptr, kPathNewOrderIfdOco,
         "productId=SPOT_USD/JPY orderAmount1=20000 orderAmount2=30000 buySellType=3 "
         "buySellTypeOco=1 orderType=0 orderPrice=150.123 expirationType1=3 "
         "expirationYmd1=20261231 expirationHm1=1500 orderPriceOco1=151.000 "
         "triggerPriceOco2=147.000 expirationType2=1"},
        {"close single", SubmitCloseOrderSingleRequest_Imp, closeOf, kPathCloseOrderSingle,
         "productId=SPOT_USD/JPY buySellType=3 orderPrice=150.123 orderType=0 expirationType=3 "
         "expirationYmd=20261231 expirationHm=1500 "
         "contractList=[{contractId=K0,contractIdSubNo=0,orderAmount=10000,version=5},"
         "{contractId=K1,contractIdSubNo=0,orderAmount=20000,version=6}]"},
        {"close single without conditions: no contract list", SubmitCloseOrderSingleRequest_Imp,
         [](auto& o) {
             o.isCloseOrder = "1";
             o.orderType = "2";
         },
         kPathCloseOrderSingle, "productId=SPOT_USD/JPY buySellType=3 orderType=2"},
        {"close streaming", SubmitCloseOrderStreamingRequest_Imp, closeOf, kPathCloseOrderStreaming,
         "productId=SPOT_USD/JPY buySellType=3 orderPrice=150.123 "
         "contractList=[{contractId=K0,contractIdSubNo=0,orderAmount=10000,version=5},"
         "{contractId=K1,contractIdSubNo=0,orderAmount=20000,version=6}]"},
        {"close OCO", SubmitCloseOrderOcoRequest_Imp, closeOf, kPathCloseOrderOco,
         "productId=SPOT_USD/JPY buySellType=3 buySellTypeOco=1 orderPriceOco1=150.123 "
         "orderPriceOco2=151.000 expirationType=3 expirationYmd=20261231 expirationHm=1500 "
         "contractList=[{contractId=K0,contractIdSubNo=0,orderAmount=10000,version=5},"
         "{contractId=K1,contractIdSubNo=0,orderAmount=20000,version=6}]"},
    };
    SubmitRequester sender;
    int context = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLinkRegisterOrderInfo order;
        Fill(order);
        if (c.change)
            c.change(order);
        const MessagePtr m = Submit([&] { return c.submit(&sender, &order, &context, ""); });
        ASSERT_TRUE(m);
        EXPECT_EQ(c.path, m->header().getMessageTypeId());
        EXPECT_EQ(Sorted(c.fields), Dump(*m));
        EXPECT_EQ(&context, agent().sent[0].user);
        // The agent's handler is compared as the base type it is used through. With several bases,
        // the address of that base can differ from the address of the object, hence the cast.
        EXPECT_EQ(static_cast<kxl::AsyncReplyHandler*>(&sender), agent().sent[0].handler);
        EXPECT_FALSE(m->header().getFieldValue("rss"));
    }
}

TEST_F(OrderSubmitTest, DispatchChoosesTheRequestByCloseFlagNettingAndCompositeType) {
    struct Case {
        const char* isClose;
        bool autoNetting;
        const char* composite;
        const char* orderType;
        const char* path;  // empty: nothing is sent
    };
    // For new orders composite type "0" is single, "1" IFD, "3" OCO and "5" IFD-OCO, and order
    // type "3" turns a single order into a streaming one. Closing covers single, streaming and
    // OCO; "1" and "5" are refused there, as is the unknown "9" for a new order. With auto-netting
    // on, the close flag is ignored and a new order goes out.
    const Case cases[] = {
        {"", false, "0", "0", kPathCloseOrderSingle},  // empty counts as closing
        {"1", false, "0", "3", kPathCloseOrderStreaming},
        {"1", false, "3", "0", kPathCloseOrderOco},
        {"1", false, "1", "0", ""},                  // closing IFD
        {"1", false, "5", "0", ""},                  // closing IFD-OCO
        {"1", true, "0", "0", kPathNewOrderSingle},  // auto-netting: always new
        {"1", true, "5", "0", kPathNewOrderIfdOco},
        {"0", false, "0", "3", kPathNewOrderStreaming},
        {"0", false, "1", "0", kPathNewOrderIfd},
        {"0", false, "3", "0", kPathNewOrderOco},
        {"0", false, "9", "0", ""},
    };
    SubmitRequester sender;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.isClose) + "/" + (c.autoNetting ? "fifo" : "-") + "/" +
                     c.composite + "/" + c.orderType);
        // Auto-netting is read from the account, not from the order. It is written for each row,
        // so a "1" from an earlier row does not linger.
        LoginInfoManager()->GetAccountInfo()->isFifo = c.autoNetting ? "1" : "0";
        CLinkRegisterOrderInfo order;
        Fill(order);
        order.isCloseOrder = c.isClose;
        order.compositeType = c.composite;
        order.orderType = c.orderType;
        OrderSubmitResult result;
        const MessagePtr m = Submit(
            [&] { return SubmitRegisterOrderRequest_Imp(&sender, &order, nullptr, ""); }, &result);
        EXPECT_EQ(c.path, m ? m->header().getMessageTypeId() : std::string());
        // An error text is expected exactly when nothing is to be sent, so a refusal can't pass
        // silently.
        EXPECT_EQ(*c.path == 0, !result.error.empty());
    }
}

// Guards orders that went out with an empty product and amount 0 for a pair the master data
// does not know, while the caller was told nothing.
TEST_F(OrderSubmitTest, PairOutsideTheMasterDataIsRefusedWithATextAndNotSent) {
    SubmitRequester sender;
    CLinkRegisterOrderInfo order;
    Fill(order);
    order.currencyPair = "XXX/JPY";
    for (SubmitFn submit : {SubmitRegisterOrderRequest_Imp, SubmitNewOrderSingleRequest_Imp,
                            SubmitNewOrderIfdOcoRequest_Imp, SubmitCloseOrderOcoRequest_Imp}) {
        OrderSubmitResult result;
        EXPECT_FALSE(Submit([&] { return submit(&sender, &order, nullptr, ""); }, &result));
        EXPECT_FALSE(result.sent);
        EXPECT_NE(std::string::npos, result.error.find("XXX/JPY")) << result.error;
    }
}

TEST_F(OrderSubmitTest, OnlyTheAddInTagOneMarksTheRequest) {
    SubmitRequester sender;
    CLinkRegisterOrderInfo order;
    Fill(order);
    for (const char* tag : {"1", "RSS", "0", ""}) {
        const MessagePtr m =
            Submit([&] { return SubmitNewOrderSingleRequest_Imp(&sender, &order, nullptr, tag); });
        ASSERT_TRUE(m);
        const auto rss = m->header().getFieldValue("rss");
        // Both sides are booleans: for "1" the header must hold rss with the value 1, for the
        // other tags it must not. "RSS", the add-in tag of the reply functions, does not mark a
        // request.
        EXPECT_EQ(std::string(tag) == "1", rss && rss->toString() == "1") << tag;
    }
}

TEST_F(OrderSubmitTest, CancelTakesOrdersFirstThenAddInUnitsAndSkipsEmptyEntries) {
    SubmitRequester sender;
    COrderInfo a, b;
    a.cOrderId = "O1";
    a.version = "3";
    b.cOrderId = "O2";
    b.version = "4";
    // The null entry has to be skipped; O1 and O2 are still sent in this order. While the list has
    // orders the units are ignored, even though they are passed too.
    std::vector<COrderInfo*> orders{&a, nullptr, &b};
    std::vector<_tag_CancelOrderRequestUnit> units(3);
    std::strcpy(units[0].orderId, "U1");
    std::strcpy(units[0].version, "7");
    // units[1] has an empty id; units[2] fills its id field without a terminating NUL.
    std::memset(units[2].orderId, '9', sizeof units[2].orderId);
    std::strcpy(units[2].version, "8");
    int context = 0;

    MessagePtr m = Submit(
        [&] { return SubmitCancelOrderRequest_Imp(&sender, &orders, &units, &context, "1"); });
    ASSERT_TRUE(m);
    EXPECT_EQ(kPathCancelOrder, m->header().getMessageTypeId());
    EXPECT_EQ("orderList=[{orderId=O1,version=3},{orderId=O2,version=4}]", Dump(*m));
    EXPECT_EQ(&context, agent().sent[0].user);
    EXPECT_TRUE(m->header().getFieldValue("rss"));

    // An empty order list makes the units take over.
    std::vector<COrderInfo*> none;
    m = Submit([&] { return SubmitCancelOrderRequest_Imp(&sender, &none, &units, nullptr, ""); });
    ASSERT_TRUE(m);
    EXPECT_EQ("orderList=[{orderId=U1,version=7},{orderId=" + std::string(21, '9') + ",version=8}]",
              Dump(*m));

    OrderSubmitResult result;
    EXPECT_FALSE(
        Submit([&] { return SubmitCancelOrderRequest_Imp(&sender, &none, nullptr, nullptr, ""); },
               &result));
    EXPECT_FALSE(result.error.empty());

    m = Submit([&] { return SubmitCloseAllPositionOrderRequest_Imp(&sender, "x", "y"); });
    ASSERT_TRUE(m);
    EXPECT_EQ(kPathDoAllSettlementOrder, m->header().getMessageTypeId());
    EXPECT_EQ("", Dump(*m));
    EXPECT_EQ(nullptr, agent().sent[0].user);
}

TEST_F(OrderSubmitTest, NettingPairsUnitsAndNeverReadsAnEmptySide) {
    struct Case {
        int buys;
        int sells;
        // One line per message: the single message, or each sub-message of the list.
        std::vector<std::string> messages;
        // True when the pairs go out as sub-messages of one list message. A lone pair is sent as a
        // plain message, not as a list of one.
        bool list;
    };
    const std::string head = "KokyakuCD=C0001 KaiYakujoDATE= ";
    auto pair = [&](const char* buy, const char* sell) {
        return head + "KaiYakujoSeiritsuNO=B" + buy + " KaiYakujoSeiritsuNoSEQ=" + buy +
               " UriYakujoDATE= UriYakujoSeiritsuNO=S" + sell + " UriYakujoSeiritsuNoSEQ=" + sell;
    };
    // A side with one unit is paired with each unit of a longer side, and ShinseiNUM is the amount
    // of the unit on the longer side: 2x1 gives 10 and 11 from the buys, 1x3 gives 20, 21 and 22
    // from the sells. Equal counts pair by index and carry neither ShinseiNUM nor
    // HacchuPasswordCD. An empty side is refused with an error text, since it has no first unit to
    // read.
    const Case cases[] = {
        {1, 1, {pair("0", "0")}, false},
        {2,
         1,
         {pair("0", "0") + " ShinseiNUM=10 HacchuPasswordCD=<blank>",
          pair("1", "0") + " ShinseiNUM=11 HacchuPasswordCD=<blank>"},
         true},
        {1,
         3,
         {pair("0", "0") + " ShinseiNUM=20 HacchuPasswordCD=<blank>",
          pair("0", "1") + " ShinseiNUM=21 HacchuPasswordCD=<blank>",
          pair("0", "2") + " ShinseiNUM=22 HacchuPasswordCD=<blank>"},
         true},
        // Equal counts above one: every pair, not just the first.
        {2, 2, {pair("0", "0"), pair("1", "1")}, true},
        {0, 2, {}, false},
        {2, 0, {}, false},
    };
    SubmitRequester sender;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buys) + "x" + std::to_string(c.sells));
        CPositionNetting netting;
        for (int i = 0; i < c.buys; ++i) {
            auto u = std::make_unique<CPositionNettingUnit>();
            u->cContractId = "B" + std::to_string(i);
            u->cSubNo = std::to_string(i);
            // Buys start at 10 and sells at 20, so a ShinseiNUM tells which side its amount came
            // from.
            u->possibleOrderAmount = 10 + i;
            netting.buyUnits.push_back(std::move(u));
        }
        for (int i = 0; i < c.sells; ++i) {
            auto u = std::make_unique<CPositionNettingUnit>();
            u->cContractId = "S" + std::to_string(i);
            u->cSubNo = std::to_string(i);
            u->possibleOrderAmount = 20 + i;
            netting.sellUnits.push_back(std::move(u));
        }
        OrderSubmitResult result;
        const MessagePtr m = Submit(
            [&] { return SubmitRegisterPositionNettingRequest_Imp(&sender, &netting); }, &result);
        std::vector<std::string> got;
        if (m && c.list) {
            EXPECT_EQ("[]", m->header().getMessageTypeId());
            for (int32_t i = 0; i < m->getSubMessageCount(); ++i) {
                EXPECT_EQ(kTypePositionNetting, m->getSubMessage(i)->header().getMessageTypeId());
                got.push_back(Dump(*m->getSubMessage(i)));
            }
        } else if (m) {
            EXPECT_EQ(kTypePositionNetting, m->header().getMessageTypeId());
            got.push_back(Dump(*m));
        }
        std::vector<std::string> expected;
        for (const std::string& line : c.messages)
            expected.push_back(Sorted(line));
        // The order of the messages counts: Sorted() reorders the fields within a line, not the
        // lines.
        EXPECT_EQ(expected, got);
        EXPECT_EQ(c.messages.empty(), !result.error.empty());
    }
}

}  // namespace
