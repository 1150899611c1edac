// The working-order list's refresh against its floor. Ours: 2,000 working orders of mixed
// composite kinds (single orders, If-Done pairs, OCO pairs, If-Done-OCO triples, and members whose
// companions are missing), held by the order manager as a reply page leaves them, refreshed by the
// list as a link event does it: the copy from the manager, the arrangement into groups, the
// filters, and the fill of the 26-column grid of two-row records (texts, plain button cells, the
// group-wide button cells). The floor: the same grid, filled with the same cell texts worked out
// beforehand, under one update lock. Both sides run in one process, interleaved after a warm-up
// run, each timed by the processor time of the thread; prints the medians and the ratio
// ours / floor (goal: at most 1.5).

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "Scr3003Form.h"
#include "kxtest/CpuTime.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr int kOrders = 2000;
constexpr int kRuns = 15;
constexpr int kColumns = 26;

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

double ThreadMs() {
    return std::chrono::duration<double, std::milli>(kxtest::ThreadCpuTime()).count();
}

void LoadMaster() {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("util/GetAllProductList");
    reply->header().setMessageKind(kxl::MESSAGE_REPLY);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("allProductList"));
    const char* const pairs[][2] = {{"USD/JPY", "米ドル/円"}, {"EUR/JPY", "ユーロ/円"}};
    for (const auto& pair : pairs) {
        kxl::RefCountedPtr<kxl::MappedRecordData> product(new kxl::MappedRecordData());
        product->setFieldValue("productId", std::string("SPOT_") + pair[0]);
        product->setFieldValue("currencyPair", std::string(pair[0]));
        product->setFieldValue("productName", std::string(pair[1]));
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

struct Row {
    std::string id, composite, parent, oco, side, close, type;
};

// The orders, in the manager's order: the members of a composite order are spread out (a second
// order before its first, legs apart), and every 50th composite order arrives incomplete.
std::vector<Row> MakeRows() {
    std::vector<Row> rows;
    int next = 0;
    const auto id = [&] { return std::to_string(1000000000 + ++next); };
    std::vector<Row> later;
    for (int group = 0; static_cast<int>(rows.size() + later.size()) < kOrders; ++group) {
        const bool incomplete = group % 50 == 49;
        switch (group % 4) {
            case 0:
                rows.push_back({id(), "0", "", "", group % 8 ? "3" : "1", "0", "0"});
                break;
            case 1: {
                const std::string first = id(), second = id();
                later.push_back({second, "2", first, "", "1", "1", "0"});
                if (!incomplete)
                    rows.push_back({first, "1", "", "", "3", "0", "0"});
                break;
            }
            case 2: {
                const std::string a = id(), b = id();
                rows.push_back({a, "3", "", b, "1", "1", "0"});
                if (!incomplete)
                    later.push_back({b, "4", "", a, "1", "1", "1"});
                break;
            }
            default: {
                const std::string head = id(), limit = id(), stop = id();
                rows.push_back({head, "5", "", "", "3", "0", "0"});
                later.push_back({limit, "6", head, stop, "1", "1", "0"});
                if (!incomplete)
                    later.push_back({stop, "7", head, limit, "1", "1", "1"});
                break;
            }
        }
        if (later.size() > 40) {
            rows.insert(rows.end(), later.begin(), later.end());
            later.clear();
        }
    }
    rows.insert(rows.end(), later.begin(), later.end());
    rows.resize(kOrders);
    return rows;
}

// The order list's reply page, as the agent hands it over.
MessagePtr MakeReply(const std::vector<Row>& rows) {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("reference/GetOrderList");
    reply->setFieldValue("pageNo", std::string("0"));
    reply->setFieldValue("pageSize", std::to_string(kOrders));
    reply->setFieldValue("totalCount", std::to_string(rows.size()));
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("orderList"));
    int n = 0;
    for (const Row& row : rows) {
        const bool yen = n % 3 != 0;
        kxl::RefCountedPtr<kxl::MappedRecordData> r(new kxl::MappedRecordData());
        const auto set = [&](const char* name, const std::string& value) {
            r->setFieldValue(name, value);
        };
        set("cOrderId", row.id);
        set("version", "1");
        set("orderStatusType", row.composite == "6" || row.composite == "7" ? "1" : "0");
        set("cancelReasonType", "");
        set("compositeType", row.composite);
        set("productId", yen ? "SPOT_USD/JPY" : "SPOT_EUR/JPY");
        set("currencyPair", yen ? "USD/JPY" : "EUR/JPY");
        set("buySellType", row.side);
        set("isCloseOrder", row.close);
        set("isFifo", "0");
        set("orderType", row.type);
        set("orderPrice", std::to_string(140 + n % 20) + "." + std::to_string(100 + n % 900));
        set("orderAmount", std::to_string(10000 * (1 + n % 7)));
        set("trailStatusType", "0");
        set("trailType", "");
        set("trailStartPrice", "0");
        set("trailDistance", "0");
        set("isTrailStarted", "0");
        set("triggerPrice", row.type == "1" ? "139.500" : "0");
        set("expirationDatetime", "20240308235900");
        set("expirationType", n % 5 ? "2" : "3");
        set("executionAmount", "0");
        set("executionPrice", "0");
        set("orderDatetime", "20240308091" + std::to_string(100 + n % 60 * 10 % 1000) + "123");
        set("parentOrderId", row.parent);
        set("ocoOrderId", row.oco);
        set("specialExecutionOrderType", "0");
        set("cRelayOrderId", row.parent.empty() ? "" : row.parent);
        set("isChangeable", "1");
        set("isCancelable", "1");
        list->addElement(r.get());
        ++n;
    }
    reply->setFieldValue("orderList", list);
    return MessagePtr(reply.get());
}

// Every non-empty cell text of the grid's body, row by row.
struct CellText {
    uint32_t row, col;
    std::string text;
};

std::vector<CellText> ReadCells(CKXGrid& grid, int rows) {
    std::vector<CellText> cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            std::string text =
                grid.GetCellValue(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
            if (!text.empty())
                cells.push_back(
                    {static_cast<uint32_t>(r), static_cast<uint32_t>(c), std::move(text)});
        }
    }
    return cells;
}

void FloorFill(CKXGrid& grid, uint32_t records, const std::vector<CellText>& cells) {
    ScopedGridUpdateLock lock(grid);
    grid.SetDataCount(records, true, true);
    for (const CellText& cell : cells)
        grid.SetCellValue(cell.row, cell.col, cell.text, false, true, true);
    grid.RedrawBlockColor();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    LoadMaster();
    const std::vector<Row> rows = MakeRows();
    OrderInfoManager()->onReplyOrderInfo(MakeReply(rows));

    QWidget host;
    host.resize(1180, 800);
    Scr3003Form form;
    if (!form.CreateForm(&host)) {
        std::fprintf(stderr, "the list could not be made\n");
        return 1;
    }
    form.OnInitialUpdate();
    form.resize(1180, 800);
    form.RefreshOrderList();  // warm-up
    const int shown = form.Grid()->GetDataCount(17);
    const std::vector<CellText> cells = ReadCells(*form.Grid(), shown * 2);
    FloorFill(*form.Grid(), static_cast<uint32_t>(shown), cells);  // warm-up

    std::vector<double> ours, floor;
    for (int run = 0; run < kRuns; ++run) {
        double start = ThreadMs();
        form.RefreshOrderList();
        ours.push_back(ThreadMs() - start);
        start = ThreadMs();
        FloorFill(*form.Grid(), static_cast<uint32_t>(shown), cells);
        floor.push_back(ThreadMs() - start);
    }
    const double o = Median(ours), f = Median(floor);
    std::printf("orders %d, groups %zu, records shown %d, cells %zu\n", kOrders,
                form.Groups().size(), shown, cells.size());
    std::printf("refresh (copy, arrange, filter, fill)  median %8.2f ms\n", o);
    std::printf("floor (fill of the same texts)         median %8.2f ms\n", f);
    std::printf("ratio %.2f (goal <= 1.5)\n", o / f);
    form.OnDestroy();
    DestroyOrderInfoManager();
    return 0;
}
