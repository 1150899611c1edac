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

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/QtMessagePump.h"
#include "platform/core/SharedMemory.h"

namespace {

constexpr auto kSendLimit = std::chrono::milliseconds(10000);
constexpr auto kMutexLimit = std::chrono::milliseconds(10000);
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
        platform::IpcError error;
        channel_ = platform::IpcWindowChannel::Open(&error);
        if (!channel_) {
            *why = "channel: " + error.text;
            return false;
        }
        request_ = platform::SharedMemory::Open(KX_RSS_AREA_REQUEST, KX_RSS_AREA_SIZE, &error);
        if (!request_) {
            *why = "request area: " + error.text;
            return false;
        }
        reply_ = platform::SharedMemory::Open(KX_RSS_AREA_REPLY, KX_RSS_AREA_SIZE, &error);
        if (!reply_) {
            *why = "reply area: " + error.text;
            return false;
        }
        mutex_ = platform::ProcessMutex::Open(KX_RSS_MUTEX, &error);
        if (!mutex_) {
            *why = "request mutex: " + error.text;
            return false;
        }
        RssChannelHeader header;
        std::memcpy(&header, request_->data(), sizeof header);
        broker_ = static_cast<platform::ProcessWindowHandle>(header.brokerWindow);
        window_ = std::make_unique<platform::MessageWindow>(
            [this](platform::Message& m) -> platform::MessageResult {
                if (m.message == WM_RSS_NOTICE && m.wParam == RSS_NOTICE_DATA_CHANGED &&
                    m.lParam == 0) {
                    printOrders();
                }
                return 0;  // WM_RSS_REPLY of a synchronous kind: its answer was read already
            });
        self_ = channel_->handleOf(window_->handle());
        return broker_ != 0;
    }

    // Registers the window for notices; false when the program did not answer "OK".
    bool registerWindow(std::string* why) {
        if (!ask(RSS_REQ_REGISTER, 1, static_cast<platform::LParam>(self_), why))
            return false;
        _tag_Response_Data_Info head;
        std::memcpy(&head, reply_->data(), sizeof head);
        if (Field(head.status) != "OK") {
            *why = "registration answered " + std::string(Field(head.status));
            return false;
        }
        return true;
    }

private:
    // Writes the request record (no payload), sends WM_RSS_REQUEST and waits for the program's
    // handler: the answer of a synchronous kind is in the reply area when this returns true.
    bool ask(uint32_t kind, platform::WParam wParam, platform::LParam lParam, std::string* why) {
        const platform::LockResult locked = mutex_->lock(kMutexLimit);
        if (locked != platform::LockResult::Acquired &&
            locked != platform::LockResult::AcquiredOwnerDied) {
            *why = "the request mutex was not taken";
            return false;
        }
        _tag_Shared_Data_Info record{};
        record.kind = kind;
        record.hWnd = static_cast<int64_t>(self_);
        record.seqNo = sequence_;
        sequence_ = (sequence_ + 1) % (KX_RSS_MAX_ROWS + 1);
        std::memcpy(request_->data() + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        const platform::IpcSendResult sent =
            channel_->send(broker_, WM_RSS_REQUEST, wParam, lParam, kSendLimit);
        mutex_->unlock();
        if (sent.status != platform::IpcSendStatus::Answered) {
            *why = "WM_RSS_REQUEST not answered (" + std::to_string(static_cast<int>(sent.status)) +
                   ")";
            return false;
        }
        return true;
    }

    void printOrders() {
        std::string why;
        if (!ask(RSS_REQ_WORKING_ORDERS, 0, 0, &why)) {
            std::printf("failed %s\n", why.c_str());
            std::fflush(stdout);
            return;
        }
        const unsigned char* area = reply_->data();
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
            KX_RSS_SYNC_ROWS_OFFSET + rows * sizeof(_tag_OrderInfo) > reply_->size()) {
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

    std::unique_ptr<platform::IpcWindowChannel> channel_;
    std::unique_ptr<platform::SharedMemory> request_;
    std::unique_ptr<platform::SharedMemory> reply_;
    std::unique_ptr<platform::ProcessMutex> mutex_;
    std::unique_ptr<platform::MessageWindow> window_;
    platform::ProcessWindowHandle broker_ = 0;
    platform::ProcessWindowHandle self_ = 0;
    uint32_t sequence_ = 0;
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
