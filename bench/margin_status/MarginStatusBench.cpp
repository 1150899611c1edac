// One price notice on the margin status screen (Scr3007Form) with 50 position summaries, one per
// pair, four positions each, as the UI thread handles it: the notice decoded by the price feed,
// the pair's summary revalued, the margin figures moved, both tables refilled, the product
// cell of the pair written, and the one paint the event loop then makes.
//
// Against the floor: CalcHyokaSonekiKIN on copies of the same summaries with the same prices,
// and one write of the same texts (the product cell and the sixteen table values) into plain
// grids of the same shape, painted by the same pass of the event loop.
//
// Both sides run in one process in windows of the same size on the offscreen platform, each
// warmed up first; every run handles the same 1,000 notices (rotating over the 50 pairs), and
// the sides take turns run by run. Prints the medians of 9 runs per notice and their ratio.

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "Scr3007Form.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr int kPairs = 50;
constexpr int kPositionsPerPair = 4;
constexpr int kNotices = 1000;
constexpr int kRuns = 9;

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

std::string Pair(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "P%02d/JPY", i);
    return text;
}

// Fifty yen pairs with three decimals and 10,000 units a lot, as the gateway sends them.
void LoadMaster() {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("util/GetAllProductList");
    reply->header().setMessageKind(kxl::MESSAGE_REPLY);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("allProductList"));
    for (int i = 0; i < kPairs; ++i) {
        kxl::RefCountedPtr<kxl::MappedRecordData> product(new kxl::MappedRecordData());
        product->setFieldValue("productId", "SPOT_" + Pair(i));
        product->setFieldValue("currencyPair", Pair(i));
        product->setFieldValue("productName", Pair(i));
        product->setFieldValue("tickPrice", std::string("0.001"));
        product->setFieldValue("tradeRuleTradeUnit", std::string("10000"));
        product->setFieldValue("tradeRuleOrderMaxQuantity", std::string("1000000"));
        product->setFieldValue("tradeRulePriceLimit", std::string("10.000"));
        product->setFieldValue("tradeRuleCanProductTradeType", std::string("1"));
        list->addElement(product.get());
    }
    reply->setFieldValue("allProductList", list);
    MasterManager()->onReplyGetAllProductList(MessagePtr(reply.get()));
}

// Four positions of every pair (two buys, two sells) with their summaries.
PositionSet Positions() {
    PositionSet set;
    for (int i = 0; i < kPairs; ++i) {
        auto sum = std::make_unique<CPositionSumData>();
        sum->currencyPair = Pair(i);
        for (int k = 0; k < kPositionsPerPair; ++k) {
            auto p = std::make_unique<CPositionData>();
            p->cContractId = "C" + std::to_string(i * kPositionsPerPair + k);
            p->currencyPair = Pair(i);
            p->productId = "SPOT_" + Pair(i);
            p->buySellType = k % 2 ? "1" : "3";
            p->noSettledAmount = p->possibleOrderAmount = 1 + k;
            char price[16];
            std::snprintf(price, sizeof price, "150.%03d", (i * 37 + k * 11) % 1000);
            p->executionPrice = price;
            (k % 2 ? sum->sellPositions : sum->buyPositions).push_back(p.get());
            set.positions.push_back(std::move(p));
        }
        set.sumMap[sum->currencyPair] = sum.get();
        set.sums.push_back(std::move(sum));
    }
    return set;
}

CPositionMargin::MarginProductList Products() {
    CPositionMargin::MarginProductList products;
    for (int i = 0; i < kPairs; ++i) {
        auto p = std::make_unique<CMarginProductData>();
        p->currencyPair = Pair(i);
        p->positionRequriedMargin = "600000";
        p->constraintOrderingRequriedMargin = "0";
        p->unsettledPL = "0";
        p->unsettledSwap = "120";
        products.push_back(std::move(p));
    }
    return products;
}

CShokokinJyokyoData Status() {
    CShokokinJyokyoData s;
    s.receivedMargin = "50000000";
    s.effectiveMargin = "50000000";
    s.marginBuyingPower = "20000000";
    s.reservedDeposit = "0";
    s.withdrawalLimit = "20000000";
    s.registeredCashOut = "0";
    s.previousAddtionalMargin = "0";
    s.positionRequiredMargin = "30000000";
    s.orderingRequiredMargin = "0";
    s.unsettledPL = "0";
    s.unsettledSwap = "6000";
    s.plUnrealizedCashflowValue = "0";
    s.unrealizedCommission = "0";
    s.receivableCommission = "0";
    return s;
}

struct Quote {
    std::string pair, bid, ask, mid;
};

// Prices that move by a few pips a notice, over the pairs in turn.
std::vector<Quote> Quotes() {
    std::vector<Quote> quotes;
    for (int n = 0; n < kNotices; ++n) {
        Quote q;
        q.pair = Pair(n % kPairs);
        char bid[16], ask[16];
        const int milli = 100 + (n * 37) % 800;
        std::snprintf(bid, sizeof bid, "150.%03d", milli);
        std::snprintf(ask, sizeof ask, "150.%03d", milli + 3);
        q.bid = bid;
        q.ask = ask;
        q.mid = CalcMidPrice(q.pair, q.bid, q.ask);
        quotes.push_back(q);
    }
    return quotes;
}

MessagePtr Notice(const Quote& q) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId("price");
    m->header().setMessageKind(kxl::MESSAGE_NOTICE);
    m->setFieldValue("symbolCode", q.pair);
    m->setFieldValue("bidPrice", q.bid);
    m->setFieldValue("askPrice", q.ask);
    m->setFieldValue("bidAmount", std::string("5000000.00"));
    m->setFieldValue("askAmount", std::string("4000000.00"));
    return MessagePtr(m.get());
}

void PaintPending() {
    QCoreApplication::sendPostedEvents();
}

// A plain table grid of the screen's shape: 3 rows of 8 cells.
void PlainTable(CKXGrid& grid) {
    grid.Initialize(1, false, "");
    tagGridTableInfo& table = grid.SetGridTableInfo(3, 8);
    for (auto& row : table.ppCells)
        for (auto& cell : row)
            cell.nWidth = 100;
    grid.ApplyGridTableInfo(false);
}

// A plain list grid of the screen's shape: 6 columns, one row per pair.
void PlainList(CKXGrid& grid) {
    grid.Initialize(0, false, "");
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(1, 6);
    for (auto& cell : header.ppCells[0])
        cell.nWidth = 100;
    grid.ApplyGridHeaderInfo(false);
    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, 6);
    for (auto& cell : body.ppCells[0]) {
        cell.bVisible = true;
        cell.nWidth = 100;
    }
    grid.ApplyGridBodyInfo(0, -1, false);
    grid.SetDataCount(kPairs, false, true);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    LoadMaster();

    // Ours: the screen with the figures, the product records and the summaries, valued once.
    QWidget host;
    auto form = std::make_unique<Scr3007Form>();
    if (!form->CreateForm(&host)) {
        std::fprintf(stderr, "the margin status screen was not made\n");
        return 1;
    }
    form->OnInitialUpdate();
    host.resize(form->size());
    form->ShowMargin(Status(), Products());
    form->ShowPositions(Positions());
    const std::vector<Quote> quotes = Quotes();
    std::vector<CPriceInfo> initial;
    for (int i = 0; i < kPairs; ++i) {
        CPriceInfo price;
        price.currencyPair = quotes[static_cast<std::size_t>(i)].pair;
        price.bidStreamingPrice = quotes[static_cast<std::size_t>(i)].bid;
        price.askStreamingPrice = quotes[static_cast<std::size_t>(i)].ask;
        initial.push_back(price);
    }
    form->ApplyLatestPrices(initial);
    if (!form->PricesReady()) {
        std::fprintf(stderr, "the prices were not applied\n");
        return 1;
    }
    host.show();
    QApplication::processEvents();

    // The floor: copies of the summaries, plain grids of the same shapes in a window of the
    // same size, the screen's figures as texts.
    PositionSet floorPositions = Positions();
    for (int i = 0; i < kPairs; ++i) {
        const Quote& q = quotes[static_cast<std::size_t>(i)];
        CalcHyokaSonekiKIN(floorPositions.sums[static_cast<std::size_t>(i)].get(), q.pair, q.bid,
                           q.ask, q.mid);
    }
    QWidget floorHost;
    floorHost.resize(host.size());
    CKXGrid margin(&floorHost), requirement(&floorHost), list(&floorHost);
    PlainTable(margin);
    PlainTable(requirement);
    PlainList(list);
    margin.setGeometry(form->MarginGrid()->QWidget::geometry());
    requirement.setGeometry(form->RequirementGrid()->QWidget::geometry());
    list.setGeometry(form->ProductGrid()->QWidget::geometry());
    floorHost.show();
    QApplication::processEvents();

    std::vector<MessagePtr> notices;
    for (const Quote& q : quotes)
        notices.push_back(Notice(q));

    const auto ours = [&] {
        for (const MessagePtr& notice : notices) {
            PriceFeed().Publish(notice);
            PaintPending();
        }
    };
    int64_t effective = 50000000;
    const std::string fixed[13] = {"50000000", "20000000", "0", "0", "0",    "30000000", "0",
                                   "6000",     "0",        "0", "0", "0(0)", "100.00%"};
    const auto reference = [&] {
        for (const Quote& q : quotes) {
            CPositionSumData* sum = floorPositions.sumMap[q.pair];
            const int64_t before = sum->totalSpotPl;
            const int64_t after = CalcHyokaSonekiKIN(sum, q.pair, q.bid, q.ask, q.mid);
            effective += after - before;
            const std::string moved = WholeAmountText(effective);
            {
                ScopedGridUpdateLock holdList(list);
                list.SetCellValue(static_cast<uint32_t>(std::stoi(q.pair.substr(1, 2))), 4,
                                  WholeAmountText(after));
            }
            list.update();
            {
                ScopedGridUpdateLock hold(margin);
                for (uint32_t col = 0; col < 8; ++col)
                    margin.SetCellValue(2, col, col < 4 ? moved : fixed[col]);
            }
            margin.update();
            {
                ScopedGridUpdateLock hold(requirement);
                for (uint32_t col = 0; col < 8; ++col)
                    requirement.SetCellValue(2, col, col == 4 ? moved : fixed[col + 5]);
            }
            requirement.update();
            PaintPending();
        }
    };

    // Warm-up, then the two sides by turns.
    ours();
    reference();
    std::vector<double> oursMs, referenceMs;
    const auto time = [](const auto& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (int run = 0; run < kRuns; ++run) {
        oursMs.push_back(time(ours));
        referenceMs.push_back(time(reference));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double oursMedian = median(oursMs);
    const double referenceMedian = median(referenceMs);
    std::printf(
        "margin status: %d price notices over %d position summaries; per notice ours %.1f us, "
        "floor %.1f us, ratio %.2f\n",
        kNotices, kPairs, oursMedian * 1000.0 / kNotices, referenceMedian * 1000.0 / kNotices,
        oursMedian / referenceMedian);
    form->OnDestroy();
    form.reset();
    return 0;
}
