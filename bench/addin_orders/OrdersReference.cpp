// The reference client of the add-in order benchmark (AddinOrdersBench.cpp): a plain program
// that speaks the add-in channel with the channel's record layouts and the platform's transport
// (shared areas, the request mutex, window messages), and none of the add-in's own code.
//
//   bench-addin-orders-reference <orders file> <talk folder>
//
// The orders file holds one order a line, the single-order cell's arguments as TAB-separated
// texts: symbol, side, new/close, execution, price, expiry type, amount. The client registers
// its window like the add-in process and prints "READY"; then, for each order i in turn, once
// the file client-go-<i> is in the talk folder it stamps CLOCK_MONOTONIC ("STAMP ns=<n>"), turns
// the texts into the order block (codes from a table kept in the program, as the add-in keeps
// its master codes), writes the request (kind 2) and sends WM_RSS_REQUEST, and prints
// "SENT <i>" when the program has taken it ("FAILED <i> <why>" otherwise). Ends after the last
// order, or when an order's go does not come within two minutes.

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "AddinChannelPeer.h"
#include "KXBizManager/addin/AddinChannelLayout.h"
#include "platform/core/QtMessagePump.h"

namespace {

constexpr auto kGoLimit = std::chrono::minutes(2);

// The codes of the argument texts an order of this benchmark uses.
const std::map<std::string, std::string, std::less<>> kSides{{"売", "1"}, {"買", "3"}};
const std::map<std::string, std::string, std::less<>> kOpenClose{{"新規", "0"}, {"決済", "1"}};
const std::map<std::string, std::string, std::less<>> kExecutions{
    {"指値", "0"}, {"逆指値", "1"}, {"成行", "2"}};
const std::map<std::string, std::string, std::less<>> kExpiries{
    {"当日", "0"}, {"今週末", "1"}, {"無期限", "2"}};

std::string CodeOf(const std::map<std::string, std::string, std::less<>>& codes,
                   std::string_view text) {
    const auto found = codes.find(text);
    return found == codes.end() ? std::string() : found->second;
}

// Copies an ASCII text into a field, leaving room for its terminator.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

struct Order {
    std::string symbol, side, openClose, execution, price, expiry, amount;
};

class Reference {
public:
    bool open(std::string* why) {
        // The program's replies and notices need nothing from this client.
        return channel_.open([](platform::Message&) -> platform::MessageResult { return 0; }, why);
    }

    bool registerWindow(std::string* why) { return channel_.registerWindow(why); }

    // The order's block from its texts, sent as a new order.
    bool sendOrder(const Order& order, std::string* why) {
        tagRSS_ORDER_REQUEST block{};
        Put(block.currencyPair, order.symbol);
        Put(block.compositeType, "0");
        Put(block.buySellType, CodeOf(kSides, order.side));
        Put(block.isCloseOrder, CodeOf(kOpenClose, order.openClose));
        const std::string execution = CodeOf(kExecutions, order.execution);
        Put(block.orderType, execution);
        if (execution == "0")
            Put(block.orderPrice, order.price);
        Put(block.orderQty, order.amount);
        if (execution != "2")
            Put(block.expirationType, CodeOf(kExpiries, order.expiry));
        block.closeConditionCount = 0;
        return channel_.ask(RSS_REQ_NEW_ORDER, 0, 0,
                            {reinterpret_cast<const unsigned char*>(&block), sizeof block}, why);
    }

private:
    kxbench::AddinChannelPeer channel_;
};

std::vector<Order> ReadOrders(const std::string& path) {
    std::vector<Order> orders;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> texts;
        std::istringstream fields(line);
        for (std::string text; std::getline(fields, text, '\t');)
            texts.push_back(text);
        if (texts.size() == 7)
            orders.push_back(
                {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]});
    }
    return orders;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-addin-orders-reference <orders file> <talk folder>\n");
        return 2;
    }
    const std::vector<Order> orders = ReadOrders(argv[1]);
    const std::string talk = argv[2];
    platform::QtMessagePump pump;
    Reference reference;
    std::string why;
    if (orders.empty() || !reference.open(&why) || !reference.registerWindow(&why)) {
        Say("FAILED 0 " + (orders.empty() ? std::string("no orders") : why));
        return 1;
    }
    Say("READY");
    // Looks for the next order's go every millisecond, from the event loop, so that the
    // program's replies and notices are taken meanwhile.
    std::size_t next = 0;
    auto waitingSince = std::chrono::steady_clock::now();
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::string go = talk + "/client-go-" + std::to_string(next + 1);
        if (!Exists(go)) {
            if (std::chrono::steady_clock::now() - waitingSince > kGoLimit) {
                Say("FAILED " + std::to_string(next + 1) + " no go");
                app.exit(1);
            }
            return;
        }
        const auto stamp = std::chrono::steady_clock::now();
        const bool sent = reference.sendOrder(orders[next], &why);
        Say("STAMP ns=" + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             stamp.time_since_epoch())
                                             .count()));
        ++next;
        Say(sent ? "SENT " + std::to_string(next) : "FAILED " + std::to_string(next) + " " + why);
        waitingSince = std::chrono::steady_clock::now();
        if (!sent) {
            app.exit(1);
        } else if (next == orders.size()) {
            QTimer::singleShot(500, &app, [&] { app.quit(); });
            poll.stop();
        }
    });
    poll.start();
    return app.exec();
}
