#pragma once
// The client side of a rate server conversation (DdeServer.h), blocking with time limits: the
// command-line client and tests use it.
//
// connect() refuses a server socket that is not this user's (its owner and its peer uid are
// checked). Every call waits at most the time given; advise data that arrives while a call waits
// for its reply is kept for nextAdvise(). Plain POSIX, no Qt; one thread at a time.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/IpcCommon.h"
#include "platform/dde/DdeProtocol.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform::dde {

struct DdeAdvise {
    std::string topic;
    std::string item;
    std::string value;
};

// The outcome of one exchange with the server.
struct DdeResult {
    enum class Kind { Ok, Refused, NotProcessed, TimedOut, Disconnected, BadInput };
    Kind kind = Kind::Disconnected;
    std::string data;  // the value of a request; the reason of a failure
    bool ok() const { return kind == Kind::Ok; }
};

class DdeClient {
public:
    using Duration = std::chrono::milliseconds;

    DdeClient() = default;
    ~DdeClient();
    DdeClient(const DdeClient&) = delete;
    DdeClient& operator=(const DdeClient&) = delete;

    // Opens a conversation with the service on the topic. Refused when the server declined it,
    // Disconnected when no server listens or the socket is not this user's.
    DdeResult connect(std::string_view service, std::string_view topic, Duration timeout);
    void close();
    bool isConnected() const { return fd_ >= 0; }

    DdeResult request(std::string_view item, Duration timeout, uint16_t format = kFormatText);
    DdeResult adviseStart(std::string_view item, Duration timeout, uint16_t format = kFormatText);
    DdeResult adviseStop(std::string_view item, Duration timeout);
    DdeResult poke(std::string_view item, std::string_view data, Duration timeout,
                   uint16_t format = kFormatText);
    DdeResult execute(std::string_view command, Duration timeout);

    // The next advise, waiting at most timeout; nothing on time-out or disconnection.
    std::optional<DdeAdvise> nextAdvise(Duration timeout);

    // Sends raw bytes (tests of the server's input checks).
    bool sendRaw(std::string_view bytes);

private:
    DdeResult exchange(DdeMessageType type, uint16_t number,
                       const std::vector<std::string_view>& fields, Duration timeout);
    // Reads until a message other than advise data arrives (advise data is queued).
    DdeResult awaitReply(std::chrono::steady_clock::time_point deadline);
    // One message into *message; false on time-out or disconnection (kind set).
    bool readMessage(DdeMessage* message, std::chrono::steady_clock::time_point deadline,
                     DdeResult::Kind* failure);

    // Closes the socket but keeps the advise data already read.
    void dropSocket();

    int fd_ = -1;
    DdeFrameReader reader_;
    std::deque<DdeAdvise> advises_;
};

}  // namespace platform::dde

#pragma GCC visibility pop
