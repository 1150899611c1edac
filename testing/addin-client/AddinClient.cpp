// kx-addin-client: the spreadsheet add-in's side of the add-in channel, for tests.
//
//   kx-addin-client --out DIR < script
//
// Opens the shared areas the running broker created, its own IPC channel and the add-in's
// request mutex, reads the broker's window from the channel header and runs the script read
// whole from standard input, one command a line:
//   register | unregister          kind 0 with wParam 1 or 2 and the client's window
//   req KIND [w=N] [post] [len=N] [seq=N] [hex=PAYLOAD]
//                                  writes the record (dataLength = the payload's size unless
//                                  len= says otherwise) and the payload, then sends (or posts)
//                                  WM_RSS_REQUEST; a synchronous answer is dumped after the send
//   wait [replies=N] [notices=N] [closed=1] [ms=T]
//                                  runs the event loop until that many replies and notices have
//                                  arrived in all (and, with closed=1, the closing notice), for at
//                                  most T ms (default 20 s)
//   pump MS                        runs the event loop for MS milliseconds
//   sleep MS                       blocks for MS milliseconds without reading anything, as a
//                                  spreadsheet busy recalculating does
//   onreply KIND [w=N] [hex=PAYLOAD]
//                                  from inside the handler of the next WM_RSS_REPLY (once it has
//                                  copied its reply), sends that request, as the add-in sends its
//                                  next request from its reply handler
//   flood KIND N [w=N] [hex=PAYLOAD]
//                                  writes the request once and posts WM_RSS_REQUEST N times as
//                                  fast as the channel takes them
//   sendflood KIND N RATE [w=N] [hex=PAYLOAD]
//                                  writes the request once and sends WM_RSS_REQUEST N times, RATE
//                                  a second, without waiting for the answers and without reading
//                                  anything meanwhile: it takes none of its replies, as an add-in
//                                  that floods and hangs does
//   shrink rq|rp|real              opens the area's file as any same-user process can and tries
//                                  to cut it to nothing
//   connflood N MS                 opens up to N connections to the broker process's channel
//                                  socket as fast as they are taken (for at most 8 s, retrying
//                                  while the listener's backlog is full), holds them MS
//                                  milliseconds without reading or sending, then closes them
//   waitfile PATH [ms=T]           runs the event loop until the file PATH exists, for at most T
//                                  ms (default 20 s), as a spreadsheet between requests does
//   stamp                          prints the monotonic clock's time, for timing a send from the
//                                  client's side
//   quit                           ends (also at the end of the script)
// and prints one line per event:
//   READY broker=<hex>
//   SENT seq=<n> kind=<k> status=<send status> result=<value> [file=<dump of the reply area>]
//                                  (for a synchronous kind, the area as its WM_RSS_REPLY found it)
//   POSTED seq=<n> kind=<k> status=<post status>
//   REPLY seq=<n> status=<head status> code=<error code> file=<dump of the reply area>
//   NOTICE w=<wParam> l=<lParam> [file=<the 245-byte real-time record>]
//   WAITED replies=<n> notices=<n> ok=<0|1>
//   FLOODED kind=<k> posted=<n> busy=<n> ms=<time taken>
//   SENTFLOOD kind=<k> sent=<n> busy=<n> ms=<time taken>
//   SHRINK area=<name> result=<done|refused>
//   CONNFLOODED opened=<n> ms=<time taken to open them>
//   WAITEDFILE ok=<0|1>
//   STAMP ns=<CLOCK_MONOTONIC in nanoseconds>
//   (a request sent from a reply handler prints its SENT line with in=<sequence replied>
//   ms=<time the send took>)
//   ERROR <text>
// Dumps are files in DIR holding the reply area up to its last non-zero byte, so that the
// independent decoder (testing/peers/addin_layout.py) reads them. Exit code 0 when the script
// ran to its end, 2 when the channel could not be opened.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "platform/core/IpcCommon.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/NumericLocale.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/QtMessagePump.h"

using namespace std::chrono_literals;

namespace {

const char* SendStatusName(platform::IpcSendStatus status) {
    switch (status) {
        case platform::IpcSendStatus::Answered:
            return "Answered";
        case platform::IpcSendStatus::NoSuchWindow:
            return "NoSuchWindow";
        case platform::IpcSendStatus::NoSuchProcess:
            return "NoSuchProcess";
        case platform::IpcSendStatus::TimedOut:
            return "TimedOut";
        case platform::IpcSendStatus::Disconnected:
            return "Disconnected";
        case platform::IpcSendStatus::Busy:
            return "Busy";
        case platform::IpcSendStatus::Refused:
            return "Refused";
    }
    return "?";
}

const char* PostStatusName(platform::IpcPostStatus status) {
    switch (status) {
        case platform::IpcPostStatus::Posted:
            return "Posted";
        case platform::IpcPostStatus::InvalidWindow:
            return "InvalidWindow";
        case platform::IpcPostStatus::NoSuchProcess:
            return "NoSuchProcess";
        case platform::IpcPostStatus::Busy:
            return "Busy";
        case platform::IpcPostStatus::Refused:
            return "Refused";
    }
    return "?";
}

bool ParseHex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string byte = hex.substr(i, 2);
        const long value = std::strtol(byte.c_str(), &end, 16);
        if (end != byte.c_str() + 2) {
            return false;
        }
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

// Whether the request kind is answered in the reply area when its send returns.
bool IsSynchronous(uint32_t kind) {
    return kind == RSS_REQ_REGISTER || kind == RSS_REQ_ACCOUNT || kind == RSS_REQ_WORKING_ORDERS ||
           kind == RSS_REQ_POSITIONS || kind == RSS_REQ_RELAY_ORDERS ||
           kind == RSS_REQ_PRODUCT_MASTER;
}

class Client {
public:
    explicit Client(std::string out) : out_(std::move(out)) {}

    bool open() {
        platform::IpcError error;
        channel_ = platform::IpcWindowChannel::Open(&error);
        if (!channel_) {
            return fail("channel: " + error.text);
        }
        std::vector<RssSharedAreas::Failure> failures;
        areas_ = RssSharedAreas::Open(&failures);
        if (areas_->request() == nullptr || areas_->reply() == nullptr) {
            return fail("the broker's request and reply areas are not there");
        }
        mutex_ = platform::ProcessMutex::Open(KX_RSS_MUTEX, &error);
        if (!mutex_) {
            return fail("mutex: " + error.text);
        }
        RssChannelHeader header;
        std::memcpy(&header, areas_->request()->data(), sizeof header);
        broker_ = static_cast<platform::ProcessWindowHandle>(header.brokerWindow);
        window_ = std::make_unique<platform::MessageWindow>(
            [this](platform::Message& m) { return handle(m); });
        self_ = channel_->handleOf(window_->handle());
        std::printf("READY broker=%" PRIx64 "\n", broker_);
        std::fflush(stdout);
        return broker_ != 0;
    }

    void run(const std::string& script) {
        std::istringstream lines(script);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            if (command.empty() || command[0] == '#') {
                continue;
            }
            if (command == "quit") {
                break;
            }
            std::map<std::string, std::string> options;
            std::vector<std::string> plain;
            for (std::string word; words >> word;) {
                const auto eq = word.find('=');
                if (eq == std::string::npos) {
                    plain.push_back(word);
                } else {
                    options[word.substr(0, eq)] = word.substr(eq + 1);
                }
            }
            if (command == "register" || command == "unregister") {
                request(RSS_REQ_REGISTER, command == "register" ? 1 : 2,
                        static_cast<platform::LParam>(self_), {}, std::nullopt, false, options);
            } else if (command == "req" && !plain.empty()) {
                std::vector<unsigned char> payload;
                if (options.count("hex") != 0 && !ParseHex(options["hex"], payload)) {
                    fail("bad hex in: " + line);
                    continue;
                }
                std::optional<uint32_t> length;
                if (options.count("len") != 0) {
                    length =
                        static_cast<uint32_t>(std::strtoul(options["len"].c_str(), nullptr, 10));
                }
                const bool post = std::find(plain.begin(), plain.end(), "post") != plain.end();
                request(static_cast<uint32_t>(std::strtoul(plain[0].c_str(), nullptr, 10)),
                        std::strtoull(options.count("w") ? options["w"].c_str() : "0", nullptr, 10),
                        0, payload, length, post, options);
            } else if (command == "wait") {
                const auto limit = std::chrono::milliseconds(std::strtol(
                    options.count("ms") ? options["ms"].c_str() : "20000", nullptr, 10));
                const std::size_t replies = std::strtoul(
                    options.count("replies") ? options["replies"].c_str() : "0", nullptr, 10);
                const std::size_t notices = std::strtoul(
                    options.count("notices") ? options["notices"].c_str() : "0", nullptr, 10);
                const bool closed = options.count("closed") != 0;
                const bool ok = platform::RunEventLoopUntil(
                    [&] {
                        return replies_ >= replies && notices_ >= notices && (!closed || closed_);
                    },
                    limit);
                std::printf("WAITED replies=%zu notices=%zu ok=%d\n", replies_, notices_,
                            ok ? 1 : 0);
                std::fflush(stdout);
            } else if (command == "sleep" && !plain.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(plain[0].c_str())));
            } else if (command == "onreply" && !plain.empty()) {
                std::vector<unsigned char> payload;
                if (options.count("hex") != 0 && !ParseHex(options["hex"], payload)) {
                    fail("bad hex in: " + line);
                    continue;
                }
                onReply_ = Armed{
                    static_cast<uint32_t>(std::strtoul(plain[0].c_str(), nullptr, 10)),
                    std::strtoull(options.count("w") ? options["w"].c_str() : "0", nullptr, 10),
                    payload};
            } else if (command == "flood" && plain.size() >= 2) {
                std::vector<unsigned char> payload;
                if (options.count("hex") != 0 && !ParseHex(options["hex"], payload)) {
                    fail("bad hex in: " + line);
                    continue;
                }
                flood(static_cast<uint32_t>(std::strtoul(plain[0].c_str(), nullptr, 10)),
                      std::strtoull(options.count("w") ? options["w"].c_str() : "0", nullptr, 10),
                      std::strtoul(plain[1].c_str(), nullptr, 10), payload);
            } else if (command == "sendflood" && plain.size() >= 3) {
                std::vector<unsigned char> payload;
                if (options.count("hex") != 0 && !ParseHex(options["hex"], payload)) {
                    fail("bad hex in: " + line);
                    continue;
                }
                sendFlood(
                    static_cast<uint32_t>(std::strtoul(plain[0].c_str(), nullptr, 10)),
                    std::strtoull(options.count("w") ? options["w"].c_str() : "0", nullptr, 10),
                    std::strtoul(plain[1].c_str(), nullptr, 10),
                    std::max(1ul, std::strtoul(plain[2].c_str(), nullptr, 10)), payload);
            } else if (command == "shrink" && !plain.empty()) {
                shrink(plain[0]);
            } else if (command == "connflood" && plain.size() >= 2) {
                connFlood(std::strtoul(plain[0].c_str(), nullptr, 10),
                          std::chrono::milliseconds(std::atoi(plain[1].c_str())));
            } else if (command == "waitfile" && !plain.empty()) {
                const std::string path = plain[0];
                const bool ok = platform::RunEventLoopUntil(
                    [&] { return ::access(path.c_str(), F_OK) == 0; },
                    std::chrono::milliseconds(std::strtol(
                        options.count("ms") ? options["ms"].c_str() : "20000", nullptr, 10)));
                std::printf("WAITEDFILE ok=%d\n", ok ? 1 : 0);
                std::fflush(stdout);
            } else if (command == "stamp") {
                // steady_clock is CLOCK_MONOTONIC here, the clock other processes stamp with.
                std::printf(
                    "STAMP ns=%lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count()));
                std::fflush(stdout);
            } else if (command == "pump" && !plain.empty()) {
                platform::RunEventLoopUntil([] { return false; },
                                            std::chrono::milliseconds(std::atoi(plain[0].c_str())));
            } else {
                fail("unknown command: " + line);
            }
        }
    }

private:
    bool fail(const std::string& text) {
        std::printf("ERROR %s\n", text.c_str());
        std::fflush(stdout);
        return false;
    }

    // One record written, then the same request posted n times without pause.
    void flood(uint32_t kind, uint64_t wParam, std::size_t n,
               const std::vector<unsigned char>& payload) {
        const auto start = std::chrono::steady_clock::now();
        writeRecord(kind, payload);
        std::size_t posted = 0;
        std::size_t busy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto status = channel_->post(broker_, WM_RSS_REQUEST, wParam, 0);
            posted += status == platform::IpcPostStatus::Posted ? 1 : 0;
            busy += status == platform::IpcPostStatus::Busy ? 1 : 0;
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("FLOODED kind=%u posted=%zu busy=%zu ms=%lld\n", kind, posted, busy,
                    static_cast<long long>(took.count()));
        std::fflush(stdout);
    }

    // One record written, then the same request sent n times at rate a second without waiting
    // for an answer and without running the event loop, so no reply is ever taken.
    void sendFlood(uint32_t kind, uint64_t wParam, std::size_t n, std::size_t rate,
                   const std::vector<unsigned char>& payload) {
        const auto start = std::chrono::steady_clock::now();
        writeRecord(kind, payload);
        std::size_t sent = 0;
        std::size_t busy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000 * i / rate));
            const auto status =
                channel_->sendAsync(broker_, WM_RSS_REQUEST, wParam, 0, [](const auto&) {}).status;
            sent += status == platform::IpcSendStatus::Answered ? 1 : 0;
            busy += status == platform::IpcSendStatus::Busy ? 1 : 0;
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("SENTFLOOD kind=%u sent=%zu busy=%zu ms=%lld\n", kind, sent, busy,
                    static_cast<long long>(took.count()));
        std::fflush(stdout);
    }

    void writeRecord(uint32_t kind, const std::vector<unsigned char>& payload) {
        _tag_Shared_Data_Info record{};
        record.kind = kind;
        record.dataLength = static_cast<uint32_t>(payload.size());
        record.hWnd = static_cast<int64_t>(self_);
        record.seqNo = next_;
        next_ = (next_ + 1) % 10000;
        unsigned char* area = areas_->request()->data();
        std::memcpy(area + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        if (!payload.empty()) {
            std::memcpy(
                area + KX_RSS_PAYLOAD_OFFSET, payload.data(),
                std::min(areas_->request()->size() - KX_RSS_PAYLOAD_OFFSET, payload.size()));
        }
    }

    // What a hostile same-user process can do to the broker's channel: open as many connections
    // to its socket as it takes and hold them, saying nothing.
    void connFlood(std::size_t n, std::chrono::milliseconds hold) {
        platform::IpcError error;
        const std::string path = platform::IpcRuntimeFolder(&error) + "/" +
                                 std::to_string(platform::ProcessOfWindow(broker_)) + ".sock";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // As many descriptors as this user may have: the flood is not held back by a lower limit
        // inherited from the program that started this process.
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        const auto start = std::chrono::steady_clock::now();
        std::vector<int> held;
        while (held.size() < n && std::chrono::steady_clock::now() < start + 8s) {
            const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                break;  // this process has no descriptor left
            }
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                held.push_back(fd);
                continue;
            }
            ::close(fd);
            std::this_thread::sleep_for(1ms);  // the backlog is full: not accepted yet
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("CONNFLOODED opened=%zu ms=%lld\n", held.size(),
                    static_cast<long long>(took.count()));
        std::fflush(stdout);
        std::this_thread::sleep_for(hold);
        for (const int fd : held) {
            ::close(fd);
        }
    }

    // What a hostile same-user process can do to an area: open its file and truncate it.
    void shrink(const std::string& which) {
        const char* name = which == "rq"   ? KX_RSS_AREA_REQUEST
                           : which == "rp" ? KX_RSS_AREA_REPLY
                                           : KX_RSS_AREA_REAL;
        platform::IpcError error;
        const std::string path = platform::SharedMemory::PathOf(name, &error);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        const bool done = fd >= 0 && ::ftruncate(fd, 0) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        std::printf("SHRINK area=%s result=%s\n", which.c_str(), done ? "done" : "refused");
        std::fflush(stdout);
    }

    void request(uint32_t kind, uint64_t wParam, platform::LParam lParam,
                 const std::vector<unsigned char>& payload, std::optional<uint32_t> length,
                 bool post, std::map<std::string, std::string>& options,
                 const std::string& note = {}) {
        const auto start = std::chrono::steady_clock::now();
        if (mutex_->lock(10s) == platform::LockResult::TimedOut) {
            fail("the request mutex stayed taken");
            return;
        }
        const uint32_t seq =
            options.count("seq") != 0
                ? static_cast<uint32_t>(std::strtoul(options["seq"].c_str(), nullptr, 10))
                : next_;
        next_ = (seq + 1) % 10000;
        _tag_Shared_Data_Info record{};
        record.kind = kind;
        record.dataLength = length.value_or(static_cast<uint32_t>(payload.size()));
        record.hWnd = static_cast<int64_t>(self_);
        record.seqNo = seq;
        unsigned char* area = areas_->request()->data();
        std::memcpy(area + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        const std::size_t room = areas_->request()->size() - KX_RSS_PAYLOAD_OFFSET;
        if (!payload.empty()) {  // a request without payload has no bytes to copy
            std::memcpy(area + KX_RSS_PAYLOAD_OFFSET, payload.data(),
                        std::min(room, payload.size()));
        }
        if (post) {
            const auto status = channel_->post(broker_, WM_RSS_REQUEST, wParam, lParam);
            mutex_->unlock();
            std::printf("POSTED seq=%u kind=%u status=%s\n", seq, kind, PostStatusName(status));
            std::fflush(stdout);
            return;
        }
        const platform::IpcSendResult result =
            channel_->send(broker_, WM_RSS_REQUEST, wParam, lParam, 30s);
        // A synchronous answer as the WM_RSS_REPLY handler copied it while the send waited (the
        // broker holds other requests then, so the area is this request's); without that reply,
        // the area as it is now.
        std::string file;
        if (IsSynchronous(kind) && kind != RSS_REQ_REGISTER &&
            result.status == platform::IpcSendStatus::Answered) {
            const auto copied = replyFiles_.find(seq);
            file = copied != replyFiles_.end()
                       ? copied->second
                       : dump("sync-" + std::to_string(seq), *areas_->reply());
        }
        mutex_->unlock();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("SENT seq=%u kind=%u status=%s result=%lld ms=%lld%s%s%s\n", seq, kind,
                    SendStatusName(result.status), static_cast<long long>(result.result),
                    static_cast<long long>(took.count()), note.c_str(),
                    file.empty() ? "" : " file=", file.c_str());
        std::fflush(stdout);
    }

    platform::MessageResult handle(platform::Message& m) {
        if (m.message == WM_RSS_REPLY) {
            const auto* head =
                reinterpret_cast<const _tag_Response_Data_Info*>(areas_->reply()->data());
            const std::string file =
                dump("reply-" + std::to_string(m.wParam) + "-" + std::to_string(replies_),
                     *areas_->reply());
            replyFiles_[static_cast<uint32_t>(m.wParam)] = file;
            std::printf("REPLY seq=%llu status=%s code=%s file=%s\n",
                        static_cast<unsigned long long>(m.wParam), GetRssText(head->status).c_str(),
                        GetRssText(head->errorCode).c_str(), file.c_str());
            std::fflush(stdout);
            ++replies_;
            if (onReply_) {
                // The reply is copied: ask again from inside the handler, as the add-in does.
                const Armed armed = *onReply_;
                onReply_.reset();
                std::map<std::string, std::string> none;
                request(armed.kind, armed.wParam, 0, armed.payload, std::nullopt, false, none,
                        " in=" + std::to_string(m.wParam));
            }
        } else if (m.message == WM_RSS_NOTICE) {
            std::string file;
            if (m.wParam == RSS_NOTICE_PRICE && areas_->real() != nullptr) {
                file = out_ + "/real-" + std::to_string(notices_) + ".bin";
                std::ofstream(file, std::ios::binary)
                    .write(reinterpret_cast<const char*>(areas_->real()->data()),
                           sizeof(RssRealPriceRecord));
            }
            std::printf("NOTICE w=%llu l=%lld%s%s\n", static_cast<unsigned long long>(m.wParam),
                        static_cast<long long>(m.lParam),
                        file.empty() ? "" : " file=", file.c_str());
            std::fflush(stdout);
            ++notices_;
            closed_ = closed_ || m.wParam == RSS_NOTICE_CLOSING;
        }
        return 0;
    }

    // The area up to its last non-zero byte.
    std::string dump(const std::string& name, const platform::SharedMemory& area) {
        std::size_t end = area.size();
        while (end > 0 && area.data()[end - 1] == 0) {
            --end;
        }
        const std::string file = out_ + "/" + name + ".bin";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(area.data()), static_cast<std::streamsize>(end));
        return file;
    }

    std::string out_;
    std::unique_ptr<platform::IpcWindowChannel> channel_;
    std::unique_ptr<RssSharedAreas> areas_;
    std::unique_ptr<platform::ProcessMutex> mutex_;
    std::unique_ptr<platform::MessageWindow> window_;
    platform::ProcessWindowHandle broker_ = 0;
    platform::ProcessWindowHandle self_ = 0;
    uint32_t next_ = 1;
    std::size_t replies_ = 0;
    std::size_t notices_ = 0;
    bool closed_ = false;
    std::map<uint32_t, std::string> replyFiles_;  // the latest reply dump of each sequence
    struct Armed {
        uint32_t kind;
        uint64_t wParam;
        std::vector<unsigned char> payload;
    };
    std::optional<Armed> onReply_;  // the request to send from the next reply's handler
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = ".";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        }
    }
    const std::string script((std::istreambuf_iterator<char>(std::cin)),
                             std::istreambuf_iterator<char>());
    int qtArgc = 1;
    char name[] = "kx-addin-client";
    char* qtArgv[] = {name, nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    // Prices in the replies are read with a dot whatever the locale of the environment.
    platform::UseDotDecimalNumbers();
    platform::QtMessagePump pump;
    Client client(out);
    if (!client.open()) {
        return 2;
    }
    client.run(script);
    return 0;
}
