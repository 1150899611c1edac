// The program's broker for the add-in tables benchmark (tables_bench.py): it opens the add-in
// channel's areas in the private IPC folder and answers the add-in process's requests as the
// program does, with the program's own row writers: the account, 20 products, 1,000 working
// orders, no positions and no relay orders; each registration keeps its window, in order (the
// add-in process's first, then the reference client's). Every other request is answered "NG".
//
//   bench-addin-tables-broker [<program folder>]
// The channel header names the program folder given (default "/"): the add-in process reads its
// master data there (Data/CodeInfo.dat turns the side codes into their texts).
//
// Standard input, one command a line:
//   change <n> [<w>]  order n's price moves (150.123 <-> 151.456) and the orders-changed notice
//                     is posted to the w-th registered window only (default 0, the first);
//                     prints "changed <n> <price>"
//   quit              ends
// Prints "ready" once the areas are open and "registered <w>" when a window has registered.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AddinBrokerBook.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"

namespace {

constexpr int kOrders = 1000;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::QtMessagePump pump;
    platform::IpcError error;
    auto channel = platform::IpcWindowChannel::Open(&error);
    auto areas = RssSharedAreas::Create();
    if (!channel || areas->request() == nullptr || areas->reply() == nullptr) {
        std::fprintf(stderr, "broker: no channel or areas: %s\n", error.text.c_str());
        return 1;
    }
    benchaddin::BrokerBook book;
    for (int i = 0; i < kOrders; ++i) {
        book.AddOrder(i, std::to_string(1000000000 + i), std::to_string(1 + i % 9));
    }

    std::vector<platform::ProcessWindowHandle> registered;
    RssReplyArea area(*areas->reply());
    platform::MessageWindow broker([&](platform::Message& m) -> platform::MessageResult {
        if (m.message != WM_RSS_REQUEST) {
            return 0;
        }
        // As the program's broker: a checked snapshot of the request, the answer written by the
        // program's row writers, then WM_RSS_REPLY without waiting, other sends held meanwhile.
        const RssRequest request = TakeRssRequest(*areas->request());
        if (request.kind() == RSS_REQ_REGISTER && m.wParam == 1) {
            const auto window = static_cast<platform::ProcessWindowHandle>(m.lParam);
            if (std::find(registered.begin(), registered.end(), window) == registered.end()) {
                registered.push_back(window);
                Say("registered " + std::to_string(registered.size() - 1));
            }
        }
        if (!book.Answer(area, request)) {
            area.writeHead("NG", "", "");
        }
        channel->sendAsync(
            request.replyWindow(), WM_RSS_REPLY, request.sequence(), 0,
            [](const platform::IpcSendResult&) {}, platform::IncomingSends::Hold);
        return 0;
    });
    WriteRssChannelHeader(areas->request(), channel->handleOf(broker.handle()),
                          argc > 1 ? argv[1] : "/");

    std::string input;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        input.append(buffer, static_cast<size_t>(n));
        for (size_t end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
            std::istringstream line(input.substr(0, end));
            input.erase(0, end + 1);
            std::string command;
            int index = -1;
            std::size_t window = 0;
            line >> command >> index;
            if (!(line >> window)) {
                window = 0;
            }
            if (command == "quit") {
                app.quit();
            } else if (command == "change" && index >= 0 && index < kOrders) {
                COrderInfo& order = *book.orders[static_cast<size_t>(index)];
                order.orderPrice = order.orderPrice == "150.123" ? "151.456" : "150.123";
                order.version = std::to_string(std::stoi(order.version) + 1);
                if (window < registered.size()) {
                    channel->post(registered[window], WM_RSS_NOTICE, RSS_NOTICE_DATA_CHANGED, 0);
                }
                Say("changed " + std::to_string(index) + " " + order.orderPrice);
            }
        }
    });
    Say("ready");
    return app.exec();
}
