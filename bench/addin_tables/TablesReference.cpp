// The reference client of the add-in tables benchmark (tables_bench.py): a plain program that
// speaks the add-in channel with the channel's record layouts and the platform's transport
// (shared areas, the request mutex, window messages), and none of the add-in's own client code.
//
// It registers its window for the program's notices like the add-in process. On each
// orders-changed notice it asks for the working orders (kind 22, a synchronous send, the answer
// read from the reply area at once), makes the cell texts of the five columns the benchmark's
// table shows (currency pair, side, quantity, order number, price; the end mark behind the last
// row) and prints them for the benchmark, which compares them with Calc and writes what differs.
// Side texts come from a table kept in the program, as the add-in keeps its master codes.
//
// Prints "ready" once the channel is open, "registered" when the program accepted the
// registration, and per notice:
//   table <rows>            then <rows> lines of five TAB-separated texts, then "end"
//   failed <why>            when the orders could not be fetched
// Ends when its standard input closes.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "AddinChannelPeer.h"
#include "KXBizManager/addin/AddinChannelLayout.h"
#include "platform/core/QtMessagePump.h"

namespace {

constexpr const char* kEndMark = "***END***";

// A text field of a reply row: up to its terminator or its end.
std::string_view Field(const char* field, std::size_t size) {
    return {field, ::strnlen(field, size)};
}
template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
    return Field(field, N);
}

std::string_view SideText(std::string_view code) {
    if (code == "1")
        return "売";
    if (code == "3")
        return "買";
    return code;
}

class Reference {
public:
    bool open(std::string* why) {
        return channel_.open(
            [this](platform::Message& m) -> platform::MessageResult {
                if (m.message == WM_RSS_NOTICE && m.wParam == RSS_NOTICE_DATA_CHANGED &&
                    m.lParam == 0) {
                    printOrders();
                }
                return 0;  // WM_RSS_REPLY of a synchronous kind: its answer was read already
            },
            why);
    }

    // Registers the window for notices; false when the program did not answer "OK".
    bool registerWindow(std::string* why) { return channel_.registerWindow(why); }

private:
    void printOrders() {
        std::string why;
        if (!channel_.ask(RSS_REQ_WORKING_ORDERS, 0, 0, {}, &why)) {
            std::printf("failed %s\n", why.c_str());
            std::fflush(stdout);
            return;
        }
        const unsigned char* area = channel_.reply().data();
        std::size_t rows = 0;
        for (std::size_t i = 0; i < KX_RSS_COUNT_DIGITS; ++i) {
            const unsigned char digit = area[i];
            if (digit < '0' || digit > '9') {
                std::printf("failed the count is not four digits\n");
                std::fflush(stdout);
                return;
            }
            rows = rows * 10 + (digit - '0');
        }
        if (rows > KX_RSS_MAX_ROWS ||
            KX_RSS_SYNC_ROWS_OFFSET + rows * sizeof(_tag_OrderInfo) > channel_.reply().size()) {
            std::printf("failed %zu rows do not fit the reply area\n", rows);
            std::fflush(stdout);
            return;
        }
        std::string out = "table " + std::to_string(rows + 1) + "\n";
        out.reserve(rows * 48 + 64);
        for (std::size_t i = 0; i < rows; ++i) {
            _tag_OrderInfo row;
            std::memcpy(&row, area + KX_RSS_SYNC_ROWS_OFFSET + i * sizeof row, sizeof row);
            out.append(Field(row.currencyPair)).append("\t");
            out.append(SideText(Field(row.buySellType))).append("\t");
            out.append(Field(row.orderAmount)).append("\t");
            out.append(Field(row.cOrderId)).append("\t");
            out.append(Field(row.orderPrice)).append("\n");
        }
        for (int column = 0; column < 5; ++column)
            out.append(kEndMark).append(column < 4 ? "\t" : "\n");
        out += "end\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }

    kxbench::AddinChannelPeer channel_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::QtMessagePump pump;
    Reference reference;
    std::string why;
    if (!reference.open(&why)) {
        std::fprintf(stderr, "reference: %s\n", why.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (!reference.registerWindow(&why)) {
        std::fprintf(stderr, "reference: %s\n", why.c_str());
        return 1;
    }
    std::printf("registered\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
