/*
 * Exercises a socket whose events are delivered as window messages, using TCP connections on the
 * loopback interface. Each test creates the Qt application and message pump first, opens the
 * socket, selects its events onto a window, and only then connects. The window's handler records
 * what arrives in the test's locals, and where the test has to wait it runs the event loop until
 * those locals show the awaited state, for at most five seconds. One test follows a connection
 * from connect to close, the other a refused connect.
 */
#include "platform/core/AsyncSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cerrno>
#include <string>
#include <vector>

#include "CoreAppArguments.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kSocketMessage = platform::kUserMessage + 6;

// A listening socket on 127.0.0.1 with a free port.
struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        // The port stays 0, so bind picks a free one; getsockname below reads back the number a
        // client must connect to.
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
        ::listen(fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~Listener() { ::close(fd); }
    int fd = -1;
    sockaddr_in address{};
};

// Both vectors grow together, so the same index in each describes one message.
struct Events {
    std::vector<uint32_t> kinds;
    std::vector<int> errors;
    bool has(uint32_t kind) const {
        for (auto k : kinds) {
            if (k == kind) {
                return true;
            }
        }
        return false;
    }
};

TEST(AsyncSocket, ConnectReadAndCloseArriveAsWindowMessages) {
    QCoreApplication app(coretest::g_argc, coretest::g_argv);
    platform::QtMessagePump pump;
    Listener listener;
    platform::AsyncSocket socket;
    ASSERT_EQ(socket.open(), 0);
    Events events;
    std::string received;
    // The handler captures these locals by reference, so they are declared before the window and
    // outlive it.
    platform::MessageWindow window([&](platform::Message& m) {
        EXPECT_EQ(m.message, kSocketMessage);
        EXPECT_EQ(static_cast<int>(m.wParam), socket.id());
        const uint32_t kind = platform::SocketEventOf(m.lParam);
        events.kinds.push_back(kind);
        events.errors.push_back(platform::SocketErrorOf(m.lParam));
        if (kind == platform::kSocketRead) {
            char buffer[64];
            int error = 0;
            ssize_t n;
            // Reads until nothing more is returned, since the pending data may exceed the 64-byte
            // buffer; the text builds up across messages.
            while ((n = socket.receive(buffer, sizeof buffer, error)) > 0) {
                received.append(buffer, static_cast<size_t>(n));
            }
        }
        return 0;
    });
    ASSERT_EQ(socket.select(window.handle(), kSocketMessage,
                            platform::kSocketConnect | platform::kSocketRead |
                                platform::kSocketWrite | platform::kSocketClose),
              0);
    const int started = socket.connect(listener.address);
    ASSERT_TRUE(started == 0 || started == EINPROGRESS) << started;
    ASSERT_TRUE(
        platform::RunEventLoopUntil([&] { return events.has(platform::kSocketWrite); }, 5s));
    // A connect that finished at once returned 0, and then no particular first event is required.
    if (started == EINPROGRESS) {
        EXPECT_EQ(events.kinds.front(), platform::kSocketConnect);
        EXPECT_EQ(events.errors.front(), 0);
    }
    // The kernel completes the handshake through the listen backlog, so the connect above can
    // finish before this accept.
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return received == "hello"; }, 5s)) << received;
    // Sent only after the first 5 bytes were drained, so reaching all 11 needs a further read
    // message.
    ASSERT_EQ(::send(peer, " again", 6, 0), 6);
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return received == "hello again"; }, 5s));
    ::close(peer);
    EXPECT_TRUE(
        platform::RunEventLoopUntil([&] { return events.has(platform::kSocketClose); }, 5s));
}

TEST(AsyncSocket, RefusedConnectReportsItsError) {
    QCoreApplication app(coretest::g_argc, coretest::g_argv);
    platform::QtMessagePump pump;
    sockaddr_in closed{};
    {
        Listener gone;  // a port that was free a moment ago and is closed now
        closed = gone.address;
    }
    platform::AsyncSocket socket;
    ASSERT_EQ(socket.open(), 0);
    // -1 means no connect message has come yet; 0 could not mark that, as it stands for success.
    int error = -1;
    platform::MessageWindow window([&](platform::Message& m) {
        if (platform::SocketEventOf(m.lParam) == platform::kSocketConnect) {
            error = platform::SocketErrorOf(m.lParam);
        }
        return 0;
    });
    socket.select(window.handle(), kSocketMessage, platform::kSocketConnect);
    const int started = socket.connect(closed);
    // The refusal may arrive later in a message or directly from connect; both must give the same
    // code.
    if (started == EINPROGRESS) {
        ASSERT_TRUE(platform::RunEventLoopUntil([&] { return error != -1; }, 5s));
        EXPECT_EQ(error, ECONNREFUSED);
    } else {
        EXPECT_EQ(started, ECONNREFUSED);
    }
}

}  // namespace
