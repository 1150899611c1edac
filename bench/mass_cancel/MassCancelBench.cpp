// The mass-cancel confirmation's list (screen 2032) filled with 500 orders in mixed groups:
// single orders, If-Done pairs, OCO pairs, If-Done-OCO triples, OCO legs of an If-Done-OCO whose
// first order is gone and lone If-Done second orders. Each fill writes the texts of every order's
// two rows, releases the two-row joins of a group's button and result cells and joins them over
// the group, and turns the button cells of other orders into plain cells.
//
// Against a plain two-row fill of the same texts, made with the same formatting, into the same
// grid set up the same way, without any join or cell control.
//
// Both sides run in one process on the same grid, each warmed up first, taking turns run by run;
// prints the medians of 9 runs and their ratio.

#include <QApplication>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "MassOrderTables.h"
#include "MedianMs.h"
#include "kxtest/GridEnvironment.h"

namespace {

constexpr int kOrders = 500;
constexpr int kRuns = 9;
constexpr std::array<int32_t, 11> kWidths = {90, 90, 98, 60, 60, 60, 70, 75, 75, 50, 0};
constexpr std::array<bool, 11> kShown = {true, true, true, true,  true, true,
                                         true, true, true, false, false};

std::unique_ptr<COrderInfo> Order(int n, const std::string& composite, const std::string& parent) {
    auto order = std::make_unique<COrderInfo>();
    order->cOrderId = std::to_string(1000000000 + n);
    order->compositeType = composite;
    order->parentOrderId = parent;
    order->currencyPair = "USD/JPY";
    order->buySellType = n % 2 ? "1" : "3";
    order->isCloseOrder = n % 3 == 0 ? "1" : "0";
    order->orderType = "0";
    char price[16];
    std::snprintf(price, sizeof price, "150.%03d", (n * 7) % 1000);
    order->orderPrice = price;
    order->orderAmount = std::to_string(1 + n % 5);
    order->triggerPrice = "0";
    order->trailDistance = "0";
    order->expirationType = "2";
    order->orderDatetime = "20261214101500";
    return order;
}

// 500 orders in groups of every kind, cycling.
std::vector<std::unique_ptr<COrderInfo>> MixedOrders() {
    std::vector<std::unique_ptr<COrderInfo>> orders;
    int n = 0;
    const auto add = [&](const std::string& composite, const std::string& parent) {
        if (static_cast<int>(orders.size()) < kOrders)
            orders.push_back(Order(n++, composite, parent));
        return orders.empty() ? std::string() : orders.back()->cOrderId;
    };
    while (static_cast<int>(orders.size()) < kOrders) {
        add("0", "");
        const std::string ifd = add("1", "");
        add("2", ifd);
        add("3", "");
        add("4", "");
        const std::string ifdoco = add("5", "");
        add("6", ifdoco);
        add("7", ifdoco);
        add("6", "gone");
        add("7", "gone");
        add("2", "gone");
    }
    return orders;
}

std::string Code(const std::string& group, const std::string& code) {
    return MasterDataLookup().CodeToStr(group, code);
}

std::string OrDash(const std::string& text) {
    return std::atof(text.c_str()) == 0 ? "-" : text;
}

// The reference: the same texts in the same cells, nothing joined.
void PlainFill(CKXGrid& grid, const std::vector<const COrderInfo*>& orders) {
    for (size_t i = 0; i < orders.size(); ++i) {
        const COrderInfo& order = *orders[i];
        const auto r = static_cast<uint32_t>(2 * i);
        grid.SetCellValue(r, 0, order.cOrderId);
        grid.SetCellValue(r, 1, toViewDate(order.orderDatetime));
        grid.SetCellValue(r, 2, Code("注文手法2", order.compositeType));
        grid.SetCellValue(r, 3, order.currencyPair);
        grid.SetCellValue(r + 1, 3, Code("売買", order.buySellType));
        grid.SetCellValue(r, 4, Code("新規決済", order.isCloseOrder));
        grid.SetCellValue(r + 1, 4, Code("執行条件", order.orderType));
        grid.SetCellValue(r, 5, OrDash(order.orderPrice));
        grid.SetCellValue(r + 1, 5, order.orderAmount);
        grid.SetCellValue(r, 6, OrDash(order.trailDistance));
        grid.SetCellValue(r + 1, 6, OrDash(order.triggerPrice));
        grid.SetCellValue(r, 7, toViewYuukokigen(order.expirationType, order.expirationDatetime));
        grid.SetCellValue(r, 9, order.spareText3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::vector<std::unique_ptr<COrderInfo>> owned = MixedOrders();
    std::vector<const COrderInfo*> orders;
    for (const auto& order : owned)
        orders.push_back(order.get());

    CKXGrid grid(nullptr, kxtest::PlainGridEnvironment());
    grid.resize(720, 240);
    grid.Initialize(0, false, "");
    SetGridBizType(grid, kBizGridCancelOrders, kWidths, 0, kShown);
    const auto reset = [&] { grid.SetDataCount(kOrders, true, true); };

    std::map<std::string, const COrderInfo*> heads;
    const auto ours = [&] {
        reset();
        heads.clear();
        masscancel::FillAllOrderTable(grid, orders, heads);
    };
    const auto plain = [&] {
        reset();
        PlainFill(grid, orders);
    };
    ours();
    plain();
    std::vector<double> oursMs, plainMs;
    for (int run = 0; run < kRuns; ++run) {
        oursMs.push_back(MedianMs(1, ours));
        plainMs.push_back(MedianMs(1, plain));
    }
    std::sort(oursMs.begin(), oursMs.end());
    std::sort(plainMs.begin(), plainMs.end());
    const double a = oursMs[kRuns / 2];
    const double b = plainMs[kRuns / 2];
    std::printf("mass-cancel list, %d orders in mixed groups (%zu heads)\n", kOrders, heads.size());
    std::printf("  grouped fill with joins: %.2f ms\n", a);
    std::printf("  plain two-row fill:      %.2f ms\n", b);
    std::printf("ratio %.2f (goal <= 1.5)\n", a / b);
    return 0;
}
