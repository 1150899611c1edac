// The other process of the IPC tests. Roles (first argument):
//   serve                 opens its channel and a window, prints "READY <window handle>" and
//                         serves the messages of IpcPeerMessages.h until standard input closes
//                         (kHang waits for one line on it).
//   mutex-hold <name>     takes the process mutex, prints "LOCKED", releases it and ends when
//                         standard input closes.
//   mutex-die <name>      takes the process mutex, prints "LOCKED" and ends without releasing.
//   shm-create-die <name> <size>
//                         creates the shared memory, writes "stale" into it, prints "CREATED"
//                         and ends without removing it.
//   shm-shrink <name> <size>
//                         opens the shared memory's file as any opener finds it, tries to
//                         truncate it to 0 and then to twice its size, and prints "SHRINK
//                         done|refused", "GROW done|refused" and "SIZE <bytes>".
//   connect-flood <socket path> <n>
//                         opens up to n connections to the socket (for at most 8 s, retrying
//                         while the listener's backlog is full), prints "OPENED <count>" and
//                         holds them until standard input closes.
//   shm-open <name> <size>
//                         opens the shared memory, prints "READ <text at 0>", writes "pong" at
//                         offset 100, then tries to create the same name and prints "CREATE
//                         <status number>".

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../IpcPeerMessages.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/QtMessagePump.h"
#include "platform/core/SharedMemory.h"

using namespace std::chrono_literals;

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Reads standard input up to the end of a line or of the input.
void WaitForStdinLine() {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
    }
}

void WaitForStdinEof() {
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

int Serve(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::QtMessagePump pump;
    platform::IpcError error;
    auto channel = platform::IpcWindowChannel::Open(&error);
    if (!channel) {
        Say("ERROR " + error.text);
        return 1;
    }
    platform::MessageWindow window([&](platform::Message& m) -> platform::MessageResult {
        const auto back = static_cast<platform::ProcessWindowHandle>(m.lParam);
        switch (m.message) {
            case ipctest::kEcho:
                return static_cast<platform::MessageResult>(m.wParam * 2) + m.lParam;
            case ipctest::kPostBack:
                return channel->post(back, ipctest::kPosted, m.wParam, 0) ==
                       platform::IpcPostStatus::Posted;
            case ipctest::kSendBack: {
                const auto r = channel->send(back, ipctest::kCallback, m.wParam, 0, 10s);
                return r.status == platform::IpcSendStatus::Answered ? r.result + 1000 : -1;
            }
            case ipctest::kHang:
                channel->send(back, ipctest::kCallback, m.wParam, 0, 10s);
                WaitForStdinLine();
                return 1;
            case ipctest::kDie:
                std::_Exit(0);
            case ipctest::kSendBackLater: {
                ::usleep(300 * 1000);
                const auto r = channel->send(back, ipctest::kCallback, m.wParam, 0, 10s);
                return r.status == platform::IpcSendStatus::Answered ? r.result + 1000 : -1;
            }
            case ipctest::kFloodBack:
                for (platform::WParam i = 0; i < m.wParam; ++i) {
                    while (channel->post(back, ipctest::kPosted, i, 0) ==
                           platform::IpcPostStatus::Busy) {
                        ::usleep(1000);
                    }
                }
                return 0;
        }
        return 0;
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) == 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    char line[64];
    std::snprintf(line, sizeof line, "READY %" PRIu64, channel->handleOf(window.handle()));
    Say(line);
    app.exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string role = argc > 1 ? argv[1] : "";
    platform::IpcError error;
    if (role == "serve") {
        return Serve(argc, argv);
    }
    if (role == "connect-flood" && argc > 3) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, argv[2], sizeof address.sun_path - 1);
        const int wanted = std::atoi(argv[3]);
        const auto deadline = std::chrono::steady_clock::now() + 8s;
        int opened = 0;
        while (opened < wanted && std::chrono::steady_clock::now() < deadline) {
            const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                break;
            }
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ++opened;  // held until the end
                continue;
            }
            ::close(fd);
            ::usleep(1000);  // the backlog is full: the listener has not accepted yet
        }
        Say("OPENED " + std::to_string(opened));
        WaitForStdinEof();
        return 0;
    }
    if ((role == "mutex-hold" || role == "mutex-die") && argc > 2) {
        auto mutex = platform::ProcessMutex::Open(argv[2], &error);
        if (!mutex || mutex->lock(10s) == platform::LockResult::TimedOut) {
            Say("ERROR " + error.text);
            return 1;
        }
        Say("LOCKED");
        if (role == "mutex-die") {
            std::_Exit(0);
        }
        WaitForStdinEof();
        mutex->unlock();
        return 0;
    }
    if (role == "shm-create-die" && argc > 3) {
        auto memory =
            platform::SharedMemory::Create(argv[2], std::strtoul(argv[3], nullptr, 10), &error);
        if (!memory) {
            Say("ERROR " + error.text);
            return 1;
        }
        std::memcpy(memory->data(), "stale", 6);
        Say("CREATED");
        std::_Exit(0);
    }
    if (role == "shm-open" && argc > 3) {
        const std::size_t size = std::strtoul(argv[3], nullptr, 10);
        auto memory = platform::SharedMemory::Open(argv[2], size, &error);
        if (!memory) {
            Say("ERROR " + error.text);
            return 1;
        }
        Say("READ " + std::string(reinterpret_cast<const char*>(memory->data()),
                                  strnlen(reinterpret_cast<const char*>(memory->data()), 64)));
        std::memcpy(memory->data() + 100, "pong", 5);
        platform::IpcError createError;
        auto second = platform::SharedMemory::Create(argv[2], size, &createError);
        Say("CREATE " + std::to_string(static_cast<int>(createError.status)));
        return 0;
    }
    if (role == "shm-shrink" && argc > 3) {
        // A hostile peer: opens the area where any opener finds it and tries to cut it to
        // nothing, then to make it larger.
        const std::string path = platform::SharedMemory::PathOf(argv[2], &error);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            Say("ERROR cannot open " + path);
            return 1;
        }
        const std::size_t size = std::strtoul(argv[3], nullptr, 10);
        Say(::ftruncate(fd, 0) == 0 ? "SHRINK done" : "SHRINK refused");
        Say(::ftruncate(fd, static_cast<off_t>(size * 2)) == 0 ? "GROW done" : "GROW refused");
        struct stat info {};
        ::fstat(fd, &info);
        Say("SIZE " + std::to_string(info.st_size));
        ::close(fd);
        return 0;
    }
    Say("ERROR unknown role");
    return 2;
}
